/*
 * Keeps the sounding notes in one vector sorted by port, channel and pitch, and finds a note by
 * binary search in lowerBound. follow() adds a note on a note-on and removes it on a note-off.
 * sounds(), noteOns() and noteOffs() only read the vector, so their answers follow the order it
 * keeps.
 */
#include "MidiSoundingNotes.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr int kHighestNote = 127;

}  // namespace

std::vector<MidiSoundingNotes::Note>::const_iterator MidiSoundingNotes::lowerBound(std::uint32_t port, int channel,
                                                                                   int pitch) const {
  const auto key = std::make_tuple(port, channel, pitch);
  return std::lower_bound(notes_.begin(), notes_.end(), key, [](const Note& note, const decltype(key)& k) {
    // Channel and pitch are widened to int so the tuple compares with the key's types; tuples
    // compare port first, then channel, then pitch.
    return std::make_tuple(note.port, static_cast<int>(note.channel), static_cast<int>(note.pitch)) < k;
  });
}

void MidiSoundingNotes::follow(const MidiPortMessage& message) {
  const MidiBytes& bytes = message.bytes;
  if (!isNoteMessage(bytes) || bytes[1] > kHighestNote) return;
  const int channel = midiChannel(bytes);
  // lowerBound is const, so its position is turned into a mutable iterator by its offset from the
  // start.
  const auto at = notes_.begin() + (lowerBound(message.port, channel, bytes[1]) - notes_.cbegin());
  const bool found = at != notes_.end() && isNote(*at, message.port, channel, bytes[1]);
  if (isMidiNoteOn(bytes)) {
    if (found) {
      // A second note-on of a sounding note only takes its velocity, so one note-off still ends
      // it: on at 100, then on at 80, leaves one entry at 80.
      at->velocity = bytes[2];
    } else {
      notes_.insert(at, Note{message.port, static_cast<unsigned char>(channel), bytes[1], bytes[2]});
    }
  } else if (found) {
    // A note-off of a note that is not sounding changes nothing.
    notes_.erase(at);
  }
}

bool MidiSoundingNotes::sounds(const MidiPortMessage& note) const {
  const int channel = midiChannel(note.bytes);
  const auto at = lowerBound(note.port, channel, note.bytes[1]);
  return at != notes_.end() && isNote(*at, note.port, channel, note.bytes[1]);
}

std::vector<MidiPortMessage> MidiSoundingNotes::noteOns(std::uint32_t port, int channel) const {
  std::vector<MidiPortMessage> ons;
  // Pitch 0 finds the channel's lowest note; the loop stops at the first note of another port or
  // channel.
  for (auto at = lowerBound(port, channel, 0); at != notes_.end() && at->port == port && at->channel == channel; ++at) {
    // Stored channels are 0 to 15 and the builders take 1 to 16, hence the +1.
    ons.push_back({port, midiNoteOn(channel + 1, at->pitch, at->velocity)});
  }
  return ons;
}

std::vector<MidiPortMessage> MidiSoundingNotes::noteOffs(std::optional<int> velocity) const {
  std::vector<MidiPortMessage> offs;
  for (const Note& note : notes_) {
    offs.push_back({note.port, midiNoteOff(note.channel + 1, note.pitch, velocity.value_or(note.velocity))});
  }
  return offs;
}
