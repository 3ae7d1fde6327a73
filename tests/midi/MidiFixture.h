#pragma once
// A receiver on a real JACK server of this test's own, of the kind MIDICANVAS_JACK_KIND names,
// and a kit that sends to it. Ports are found by name, never by a fixed index.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "JackReceiver.h"
#include "JackServer.h"
#include "ofxMidiOut.h"

using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

class MidiOutTest : public ::testing::Test {
protected:
  void SetUp() override {
    server_ = std::make_unique<JackServer>();
    server_->makeDefault();
    receiver_ = std::make_unique<JackReceiver>();
    out_ = std::make_unique<ofxMidiOut>();
  }

  void TearDown() override {
    if (HasFailure()) std::fputs(receiver_->lateCyclesNote().c_str(), stdout);
  }

  // The kit's index of the receiver's input port 0 or 1.
  unsigned int indexOf(int receiverPort) {
    const std::string wanted = receiver_->portName(receiverPort);
    const int count = out_->getNumOutPorts().value_or(0);
    for (int i = 0; i < count; ++i) {
      if (out_->getOutPortName(static_cast<unsigned int>(i)) == wanted) return static_cast<unsigned int>(i);
    }
    ADD_FAILURE() << wanted << " is not among the " << count << " output ports";
    return 0;
  }

  void openReceiverPort(int receiverPort) { ASSERT_TRUE(out_->openPort(indexOf(receiverPort))); }

  std::unique_ptr<JackServer> server_;
  std::unique_ptr<JackReceiver> receiver_;
  std::unique_ptr<ofxMidiOut> out_;
};

// The lines a piece of test code wrote to standard error, captured through its descriptor.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    result.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) result.push_back(text.substr(start));
  return result;
}
