#pragma once
// Any thread: a finished take is only read (the saving thread writes its file).
// The take as the recorder (MidiTakeRecorder.h) hands it over: every message of the time since
// the last save, clear or start, kept as its Standard MIDI File will hold it (MidiTakeFile.h).
//
// A take is made of parts, one from each save, clear or start to the next. A part keeps each
// port's messages in blocks that are encoded as a track of the file holds them, so that saving
// even a long take is little more than copying the blocks.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "MidiVoices.h"

struct MidiTake {
  using Clock = std::chrono::steady_clock;

  // Messages of one port in time order, kept as a track of the take's file holds them (see
  // MidiFileEvents::encoded), so that saving only copies them. Times are in ticks after the
  // part's start.
  struct Block {
    std::uint32_t port;
    std::uint32_t firstTick;
    std::uint32_t lastTick;
    MidiVoices before;  // what the part's file holds where the block begins
    std::vector<unsigned char> events;
  };
  // The time from one save, clear or start to the next.
  struct Part {
    std::uint64_t sequence;  // parts that follow one another directly have consecutive numbers
    Clock::time_point start;
    Clock::time_point end;
    std::vector<MidiPortMessage> opening;  // what was held at the start, sounded at the start
    MidiVoices held;                       // what its file holds at its end: the opening, then the blocks
    std::vector<Block> blocks;             // in time order
  };

  std::vector<std::string> ports;  // port names, by the numbers in the blocks
  std::vector<Part> parts;         // in time order

  bool empty() const;
  // The file's ticks (whole milliseconds) from `origin` to `when`; 0 for a time before `origin`.
  static std::uint32_t ticksAfter(Clock::time_point origin, Clock::time_point when);
};
