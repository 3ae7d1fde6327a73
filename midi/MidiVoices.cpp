/*
 * Keeps the sounding state of each port and channel from the messages given to apply(): held notes
 * with their velocities, controller values and the last pitch bend. Channels stay sorted by port
 * then channel, and notes and controllers by number, so resumeMessages() and releaseMessages()
 * emit in that order.
 */
#include "MidiVoices.h"

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kControlChange = 0xB0;
constexpr unsigned char kPitchBend = 0xE0;

// Sets the value kept for `key` in a list ordered by key.
void setValue(std::vector<std::pair<unsigned char, unsigned char>>& values, unsigned char key, unsigned char value) {
  // lower_bound keeps the list sorted: a key already there gets its value replaced, a new one is
  // inserted where it belongs, so each key appears once.
  auto it = std::lower_bound(values.begin(), values.end(), key,
                             [](const std::pair<unsigned char, unsigned char>& entry, unsigned char k) { return entry.first < k; });
  if (it != values.end() && it->first == key) {
    it->second = value;
  } else {
    values.insert(it, {key, value});
  }
}

void removeValue(std::vector<std::pair<unsigned char, unsigned char>>& values, unsigned char key) {
  values.erase(std::remove_if(values.begin(), values.end(),
                              [key](const std::pair<unsigned char, unsigned char>& entry) { return entry.first == key; }),
               values.end());
}

}  // namespace

MidiVoices::Channel& MidiVoices::channelFor(std::uint32_t port, unsigned char channel) {
  // The index of the last channel found is checked against port and channel before use, since an
  // insertion may have shifted entries; a stale index just falls through to the search.
  if (lastChannelIndex_ < channels_.size() && channels_[lastChannelIndex_].port == port &&
      channels_[lastChannelIndex_].channel == channel) {
    return channels_[lastChannelIndex_];
  }
  auto it = std::lower_bound(channels_.begin(), channels_.end(), std::make_pair(port, channel),
                             [](const Channel& c, const std::pair<std::uint32_t, unsigned char>& key) {
                               return std::make_pair(c.port, c.channel) < key;
                             });
  if (it == channels_.end() || it->port != port || it->channel != channel) {
    Channel fresh;
    fresh.port = port;
    fresh.channel = channel;
    it = channels_.insert(it, std::move(fresh));
  }
  lastChannelIndex_ = static_cast<std::size_t>(it - channels_.begin());
  return *it;
}

void MidiVoices::apply(const MidiPortMessage& message) {
  const unsigned char kind = message.bytes[0] & 0xF0;
  // Other kinds, such as program changes, aftertouch and system messages, leave the state
  // unchanged.
  if (kind != kNoteOff && kind != kNoteOn && kind != kControlChange && kind != kPitchBend) return;
  Channel& channel = channelFor(message.port, message.bytes[0] & 0x0F);
  const unsigned char data1 = message.bytes[1];
  const unsigned char data2 = message.bytes[2];
  // A note-on with velocity 0 counts as a note-off, as MIDI defines.
  if (kind == kNoteOn && data2 > 0) {
    setValue(channel.notes, data1, data2);
  } else if (kind == kNoteOn || kind == kNoteOff) {
    removeValue(channel.notes, data1);
  } else if (kind == kControlChange) {
    setValue(channel.controllers, data1, data2);
  } else {
    channel.hasBend = true;
    channel.bend = {data1, data2};
  }
}

std::vector<MidiPortMessage> MidiVoices::resumeMessages() const {
  std::vector<MidiPortMessage> messages;
  for (const Channel& c : channels_) {
    // A channel with no held note yields nothing, even with controllers or bend set.
    if (c.notes.empty()) continue;
    // Bend and controllers go before the note-ons, so the notes resume with them in place.
    if (c.hasBend) messages.push_back({c.port, {static_cast<unsigned char>(kPitchBend | c.channel), c.bend[0], c.bend[1]}});
    for (const auto& [controller, value] : c.controllers) {
      messages.push_back({c.port, {static_cast<unsigned char>(kControlChange | c.channel), controller, value}});
    }
    for (const auto& [note, velocity] : c.notes) {
      messages.push_back({c.port, {static_cast<unsigned char>(kNoteOn | c.channel), note, velocity}});
    }
  }
  return messages;
}

std::vector<MidiPortMessage> MidiVoices::releaseMessages() const {
  std::vector<MidiPortMessage> messages;
  for (const Channel& c : channels_) {
    for (const auto& [note, velocity] : c.notes) {
      messages.push_back({c.port, {static_cast<unsigned char>(kNoteOff | c.channel), note, velocity}});
    }
  }
  return messages;
}
