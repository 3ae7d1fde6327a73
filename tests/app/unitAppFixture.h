#pragma once
// The real ofApp, started as the loop starts it, with neither a window nor a MIDI system: it
// plays into a recording output whose two ports stand where the JACK tests' receiver has its
// inputs, and takes the test window's size as its own. Its drawing is recorded and dropped.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "TestDisplay.h"
#include "ofApp.h"
#include "RecordingMidiOutput.h"

using Midi = std::vector<RecordingMidiOutput::Message>;

class UnitAppTest : public testing::Test {
protected:
  static const std::vector<std::string> kPortNames;

  void SetUp() override { startApp(); }
  void TearDown() override {
    if (app) endApp();
  }

  // A new app, set up, on a new output with these ports, recording takes of at most
  // `takeBlocks` blocks; what was delivered stays.
  void startApp(const std::vector<std::string>& portNames = kPortNames,
                std::size_t takeBlocks = MidiTakeRecorder::kDefaultBlocks);
  // Ends the app as the loop does: the exit hook, then destruction.
  void endApp();
  // What the app delivered since the last call.
  Midi takeMidi();

  std::unique_ptr<ofApp> app;
  RecordingMidiOutput* output = nullptr;  // the app's, while it lives

private:
  Midi delivered_;
};
