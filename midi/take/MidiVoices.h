#pragma once
// Any thread, one at a time: a plain value.
// What is sounding on each port and channel, followed message by message: the notes held
// (MidiSoundingNotes.h), the last pitch bend and the last value of each controller. From it
// come the messages that make a fresh listener sound the same (a take that starts while a note
// is held), and the note-offs that end every held note (a take that ends while one is).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "MidiMessages.h"
#include "MidiSoundingNotes.h"

class MidiVoices {
public:
  void apply(const MidiPortMessage& message);

  // For every channel with a held note, in the order of port and channel: its pitch bend, its
  // controllers, then the note-ons of its held notes. Empty when nothing is held.
  std::vector<MidiPortMessage> resumeMessages() const;
  // A note-off for every held note, with its note-on's velocity, in the same order.
  std::vector<MidiPortMessage> releaseMessages() const { return notes_.noteOffs(); }

private:
  // The values a channel's notes sound with.
  struct Channel {
    std::uint32_t port = 0;
    unsigned char channel = 0;
    std::optional<MidiBytes> bend;  // the last pitch bend
    std::vector<std::pair<unsigned char, unsigned char>> controllers;  // controller, value; by controller
  };

  Channel& channelFor(std::uint32_t port, unsigned char channel);

  MidiSoundingNotes notes_;
  std::vector<Channel> channels_;     // by port, then channel
  std::size_t lastChannelIndex_ = 0;  // in channels_, the one used last: most messages go to the same channel
};
