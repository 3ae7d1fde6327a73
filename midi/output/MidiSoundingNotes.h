#pragma once
// Any thread, one at a time: a plain value.
// Which notes sound, on which port and channel, followed message by message: a note-on starts
// its note, a note-off (or a note-on of velocity 0) ends it, and other messages change nothing.
// The one record of what is sounding, kept by whoever has to end what it started: the
// performance for the notes it played, the sender for the notes the MIDI system took on the
// open port, the take for the notes it recorded (MidiVoices.h). A pitch past 127 is no note a
// receiver can sound, and is not followed.
#include <cstdint>
#include <optional>
#include <vector>

#include "MidiMessages.h"

class MidiSoundingNotes {
public:
  void follow(const MidiPortMessage& message);
  // Whether the note that a note message names sounds on its port.
  bool sounds(const MidiPortMessage& note) const;
  bool empty() const { return notes_.empty(); }
  // The note-ons of the notes sounding on one port and channel (0 to 15, as in the status
  // byte), by pitch.
  std::vector<MidiPortMessage> noteOns(std::uint32_t port, int channel) const;
  // A note-off for every sounding note, in the order of port, channel and pitch: with its
  // note-on's velocity, or with `velocity` when one is given.
  std::vector<MidiPortMessage> noteOffs(std::optional<int> velocity = std::nullopt) const;
  void clear() { notes_.clear(); }

private:
  struct Note {
    std::uint32_t port;
    unsigned char channel;  // 0 to 15
    unsigned char pitch;
    unsigned char velocity;  // its note-on's
  };

  // The first note at or after this port, channel and pitch.
  std::vector<Note>::const_iterator lowerBound(std::uint32_t port, int channel, int pitch) const;
  static bool isNote(const Note& note, std::uint32_t port, int channel, int pitch) {
    return note.port == port && note.channel == channel && note.pitch == pitch;
  }

  std::vector<Note> notes_;  // by port, channel and pitch
};
