/*
 * Keeps one Channel per port and channel, sorted, made the first time a note or continuous message
 * reaches it, while notes_ tracks the notes themselves. apply() ignores every other message.
 * resumeMessages() walks the sorted channels and, for each one with held notes, rebuilds its bend,
 * its controllers and its note-ons in that order.
 */
#include "MidiVoices.h"

#include <algorithm>
#include <utility>

namespace {

// Sets the value kept for `key` in a list ordered by key.
void setValue(std::vector<std::pair<unsigned char, unsigned char>>& values, unsigned char key, unsigned char value) {
  // lower_bound finds the key or the place it belongs, so the list stays sorted with one entry per
  // controller: setting 7 in {1, 10} inserts it between them.
  auto it = std::lower_bound(values.begin(), values.end(), key,
                             [](const std::pair<unsigned char, unsigned char>& entry, unsigned char k) { return entry.first < k; });
  if (it != values.end() && it->first == key) {
    it->second = value;
  } else {
    values.insert(it, {key, value});
  }
}

}  // namespace

MidiVoices::Channel& MidiVoices::channelFor(std::uint32_t port, unsigned char channel) {
  // The index is checked against the size because channels_ starts empty while the index starts at
  // 0.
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
  // Refreshed after every lookup, because an insert before the cached channel shifts its index.
  lastChannelIndex_ = static_cast<std::size_t>(it - channels_.begin());
  return *it;
}

void MidiVoices::apply(const MidiPortMessage& message) {
  const MidiBytes& bytes = message.bytes;
  if (!isNoteMessage(bytes) && !isContinuousMessage(bytes)) return;
  // A note also gets a Channel, so resumeMessages() visits every channel that can hold a note.
  Channel& channel = channelFor(message.port, static_cast<unsigned char>(midiChannel(bytes)));
  if (isNoteMessage(bytes)) {
    notes_.follow(message);
  } else if (midiKind(bytes) == kMidiControlChange) {
    setValue(channel.controllers, bytes[1], bytes[2]);
  } else {
    channel.bend = bytes;
  }
}

std::vector<MidiPortMessage> MidiVoices::resumeMessages() const {
  std::vector<MidiPortMessage> messages;
  for (const Channel& c : channels_) {
    const std::vector<MidiPortMessage> noteOns = notes_.noteOns(c.port, c.channel);
    // Channels with no held notes add nothing, whatever their bend or controllers.
    if (noteOns.empty()) continue;
    // The bend and controllers go before the note-ons, so each note starts with its channel's
    // values already set.
    if (c.bend) messages.push_back({c.port, *c.bend});
    for (const auto& [controller, value] : c.controllers) {
      messages.push_back({c.port, midiControlChange(c.channel + 1, controller, value)});
    }
    messages.insert(messages.end(), noteOns.begin(), noteOns.end());
  }
  return messages;
}
