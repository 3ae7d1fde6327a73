#pragma once
// A MIDI output that delivers at once to a list the test keeps: for tests of what the app plays
// that need no MIDI system. It takes the bytes the app built (MidiMessages.h), as ofxMidiOut
// does. Its ports are those given; every message sent while a port that exists is open is
// delivered, and taken, in the order sent. The list outlives the output, so what an app sends
// as it ends is there too.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MidiOutput.h"

class RecordingMidiOutput : public MidiOutput {
public:
  using Message = std::vector<int>;  // {port, status, data1, data2}, as the JACK tests' receiver gives them

  RecordingMidiOutput(std::vector<std::string> portNames, std::vector<Message>& delivered)
      : portNames_(std::move(portNames)), delivered_(delivered) {}

  bool openPort(unsigned int portNumber) override {
    closePort();
    ++opens_;
    open_ = !refusingOpens && portNumber < portNames_.size();
    port_ = static_cast<int>(portNumber);
    return open_;
  }
  void closePort() override { open_ = false; }
  std::optional<int> getNumOutPorts() override {
    if (!responding) return std::nullopt;
    return static_cast<int>(portNames_.size());
  }
  std::optional<std::string> getOutPortName(unsigned int portNumber) override {
    if (!responding) return std::nullopt;
    return portNumber < portNames_.size() ? portNames_[portNumber] : "";
  }
  bool isOpen() const override { return open_; }
  std::uint64_t lastOpen() const override { return opens_; }

  void send(const MidiBytes& bytes) override {
    if (!open_) return;
    delivered_.push_back({port_, bytes[0], bytes[1], bytes[2]});
    if (keepingSent_) sent_.push_back({bytes, std::chrono::steady_clock::now(), opens_});
  }

  std::vector<Sent> takeSent() override {
    keepingSent_ = true;
    return std::exchange(sent_, {});
  }

  // False: queries go unanswered, as a MIDI output busy with a stalled MIDI system leaves them.
  bool responding = true;
  // True: ports that exist cannot be opened, as when the MIDI system refuses them.
  bool refusingOpens = false;
  // The ports change, as when a MIDI system comes or goes; an open port stays open.
  void setPorts(std::vector<std::string> portNames) { portNames_ = std::move(portNames); }

private:
  std::vector<std::string> portNames_;
  bool open_ = false;
  int port_ = 0;
  std::uint64_t opens_ = 0;
  bool keepingSent_ = false;
  std::vector<Sent> sent_;
  std::vector<Message>& delivered_;
};
