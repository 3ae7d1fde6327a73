#pragma once
// Called on the event thread.
// The take's recorder: every MIDI message the MIDI system took since the last save, clear or
// start, with the time it took it and the port it went to, recorded as MidiTakeFile.h lays it
// out for its Standard MIDI File (one track per port); finish() hands over the take (MidiTake.h).
//
// Recording never stalls: messages go into blocks of fixed size, so the take never moves what
// it holds, and they go in as the file will hold them, so that saving even a long take is
// little more than writing it. Its memory is bounded; once full it keeps what it has (the
// start of the take) and refuses the rest until the next take. A take that starts while a
// note is held opens with that note (its bend, controllers and note-on) at its start.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MidiMessages.h"
#include "MidiTake.h"
#include "MidiVoices.h"

class MidiTakeRecorder {
public:
  using Clock = MidiTake::Clock;

  static constexpr std::size_t kBlockBytes = 16 * 1024;
  // An hour of continuous drawing with a pointer that reports 1000 moves a second (each move
  // sends two messages of four bytes each): 32 MiB.
  static constexpr std::size_t kDefaultBlocks = 2048;

  explicit MidiTakeRecorder(std::size_t maxBlocks = kDefaultBlocks, Clock::time_point start = Clock::now());

  // The messages recorded from now on went to the port of this name.
  void usePort(const std::string& name);
  // True for the first message the full take refuses, so that the performer is told once.
  bool record(const MidiBytes& bytes, Clock::time_point when);

  // Ends the take at `when` and hands it over; the next one starts then.
  MidiTake finish(Clock::time_point when);
  // Forgets the take; the next one starts at `when`.
  void clear(Clock::time_point when);
  // Puts back a take that was handed over and could not be saved, in its place in time. Past
  // the bound the latest messages go and the take is full.
  void restore(MidiTake earlier);

private:
  bool startBlock(std::uint32_t tick);
  void startPart(Clock::time_point when);

  std::size_t maxBlocks_;
  std::vector<std::string> ports_;
  std::uint32_t port_ = 0;
  MidiVoices voices_;  // what is sounding now, refused messages included
  std::vector<MidiTake::Part> parts_;
  std::uint64_t sequence_ = 0;
  std::size_t blockCount_ = 0;  // in all parts, held to maxBlocks_
  bool full_ = false;
  bool toldFull_ = false;
};
