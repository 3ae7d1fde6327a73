#pragma once
// What the receiver has heard during a round, in arrival order, and bounded waits on it.
#include <chrono>
#include <cstddef>
#include <vector>

#include "JackReceiver.h"
#include "stampLog.h"

// Status bytes' high nibbles: the kinds of message the rig waits for.
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kPitchBend = 0xE0;

class MidiLog {
public:
  explicit MidiLog(JackReceiver& receiver) : receiver_(receiver) {}

  // Forgets what was heard so far, and what is still held by the receiver.
  void clear();
  // The number of events heard so far: a mark for the waits below.
  std::size_t size();
  const std::vector<ReceivedEvent>& events();

  // True once `count` messages of `kind` have arrived at index `from` or later; false when the
  // timeout passes first.
  bool waitFor(unsigned char kind, std::size_t count, std::size_t from, std::chrono::milliseconds timeout);

  // The pitch bends heard, with the times the receiver read them.
  std::vector<TimedBend> bends();
  // The times of every message heard.
  std::vector<int64_t> times();

private:
  void takeHeld();
  std::size_t countKind(unsigned char kind, std::size_t from) const;

  JackReceiver& receiver_;
  std::vector<ReceivedEvent> events_;
};
