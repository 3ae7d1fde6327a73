#pragma once
// Any thread (the snapshot queue's worker writes the take's file).
// A Standard MIDI File of format 1: a conductor track that sets 60 quarters a minute, then one
// track per output port, named after it (track name and MIDI port meta events). At 1000 ticks
// a quarter a tick is one millisecond. Messages are written whole, each with its status byte.
//
// The file is written as it is made: a track's events are replayed twice, once to measure the
// track for its chunk's length and once to write it, so no track is ever held in memory. A
// recorder may keep its events encoded as a track holds them, which the file then only copies.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MidiMessages.h"
#include "ofByteSink.h"

constexpr std::uint32_t kMidiFileTicksPerSecond = 1000;

// An event as a track holds it: its delta time (ticks after the track's event before, up to
// five bytes), then its message (a channel message; program change and channel pressure use
// two bytes, the others three).
constexpr std::size_t kMidiFileLongestEvent = 8;
std::size_t putMidiFileDelta(std::uint32_t ticks, unsigned char* to);
std::size_t putMidiFileMessage(const MidiBytes& message, unsigned char* to);

// Takes a track's events, in time order.
class MidiFileEvents {
public:
  virtual void event(std::uint32_t tick, const MidiBytes& message) = 0;
  // Events encoded as the track holds them, except that the first has no delta time: it lies
  // at `firstTick`, each later one its delta after the one before, the last at `lastTick`.
  virtual void encoded(std::uint32_t firstTick, const unsigned char* events, std::size_t size,
                       std::uint32_t lastTick) = 0;

protected:
  ~MidiFileEvents() = default;
};

struct MidiFileTrack {
  std::string name;
  unsigned char port;  // the MIDI port meta event's number
  // Hands every event of the track on, the same events every time.
  std::function<void(MidiFileEvents&)> replay;
};

// Every track ends at `endTick`, or at its last event if that is later.
void writeMidiFile(const std::vector<MidiFileTrack>& tracks, std::uint32_t endTick, ofByteSink& out);
