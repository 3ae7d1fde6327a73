#pragma once
// A Standard MIDI File read back by an independent reader, Debian's midicsv, which turns each
// event into a line of text ("2, 150, Note_on_c, 0, 60, 100"). Channel messages come back as
// their bytes, so they compare directly with what a receiver got.
#include <cstdint>
#include <string>
#include <vector>

struct MidiCsvEvent {
  std::uint32_t tick;
  std::vector<int> bytes;  // status (with the channel), data bytes
};

struct MidiCsvTrack {
  std::string name;  // the track name meta event's text
  int port = -1;     // the MIDI port meta event's number, -1 without one
  std::vector<MidiCsvEvent> events;
  std::uint32_t endTick = 0;
  std::vector<std::string> otherLines;  // every other event, as midicsv wrote it
};

struct MidiCsvFile {
  bool ok = false;
  std::string error;  // midicsv's complaint, or why its output did not make sense
  int format = -1;
  int division = 0;
  std::vector<MidiCsvTrack> tracks;  // the conductor track first
};

MidiCsvFile readMidiFileWithMidicsv(const std::string& path);
