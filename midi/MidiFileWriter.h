#pragma once
// A Standard MIDI File of format 1: a conductor track that sets 60 quarters a minute, then one
// track per output port, named after it (track name and MIDI port meta events). At 1000 ticks
// a quarter a tick is one millisecond. Messages are written whole, each with its status byte.
//
// The file is written as it is made: a track's events are replayed twice, once to measure the
// track for its chunk's length and once to write it, so no track is ever held in memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ofByteSink.h"

constexpr std::uint32_t kMidiFileTicksPerSecond = 1000;

struct MidiFileEvent {
  std::uint32_t tick;
  std::array<unsigned char, 3> bytes;  // a channel message; program change and channel pressure use two
};

// Takes a run of consecutive events of a track.
using MidiFileEventRun = std::function<void(const MidiFileEvent* events, std::size_t count)>;

struct MidiFileTrack {
  std::string name;
  unsigned char port;  // the MIDI port meta event's number
  // Hands every event of the track on in runs, in time order, the same events every time.
  std::function<void(const MidiFileEventRun&)> replay;
};

// Every track ends at `endTick`, or at its last event if that is later.
void writeMidiFile(const std::vector<MidiFileTrack>& tracks, std::uint32_t endTick, ofByteSink& out);
