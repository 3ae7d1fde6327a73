#pragma once
// A Standard MIDI File of format 1: a conductor track that sets 60 quarters a minute, then one
// track per output port, named after it (track name and MIDI port meta events). At 1000 ticks
// a quarter a tick is one millisecond. Messages are written whole, each with its status byte.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t kMidiFileTicksPerSecond = 1000;

struct MidiFileEvent {
  std::uint32_t tick;
  std::array<unsigned char, 3> bytes;  // a channel message; program change and channel pressure use two
};

struct MidiFileTrack {
  std::string name;
  unsigned char port;                 // the MIDI port meta event's number
  std::vector<MidiFileEvent> events;  // in time order
};

// Every track ends at `endTick`, or at its last event if that is later.
std::vector<unsigned char> writeMidiFile(const std::vector<MidiFileTrack>& tracks, std::uint32_t endTick);
