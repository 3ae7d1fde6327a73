#pragma once
// Any thread: locked inside. The sender thread adds, the event thread takes (for the take).
// The messages the MIDI system took on an open port, each stamped when it took it, with the
// number of the open it went out on. A log nobody reads keeps nothing: messages are kept from
// the first take() on.
#include <cstdint>
#include <mutex>
#include <vector>

#include "MidiMessages.h"
#include "MidiOutput.h"

class MidiSentLog {
public:
  // The MIDI system has just taken `bytes`.
  void add(const MidiBytes& bytes, std::uint64_t open);
  // What was added since the last call, oldest first.
  std::vector<MidiOutput::Sent> take();

private:
  std::mutex mutex_;
  bool keeping_ = false;
  std::vector<MidiOutput::Sent> sent_;
};
