/*
 * Writes a format 1 Standard MIDI File straight into a byte sink: a header chunk, a conductor
 * track, then one track chunk per MidiFileTrack, in the given order. Each chunk's body is a
 * callback run twice, first into a byte counter to learn the length field, then into the real
 * sink, so a track's replay must hand on identical events both times. TrackEvents turns absolute
 * ticks into delta times by remembering the tick it has reached.
 */
#include "MidiFileWriter.h"

#include <algorithm>
#include <array>

namespace {

constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kTrackName = 0x03;
constexpr unsigned char kMidiPort = 0x21;
constexpr unsigned char kEndOfTrack = 0x2F;
constexpr unsigned char kTempo = 0x51;
constexpr unsigned char kTimeSignature = 0x58;
// One million microseconds per quarter is 60 quarters a minute, so with 1000 ticks a quarter each
// tick is one millisecond.
constexpr std::uint32_t kMicrosecondsPerQuarter = 1000000;

using Chunk = std::array<unsigned char, 4>;
constexpr Chunk kHeaderChunk = {'M', 'T', 'h', 'd'};
constexpr Chunk kTrackChunk = {'M', 'T', 'r', 'k'};

void putBigEndian(ofByteSink& out, std::uint32_t value, int bytes) {
  unsigned char piece[4];
  // Most significant byte first; for example, value 1000 with 2 bytes gives 0x03 0xE8.
  for (int i = 0; i < bytes; ++i) piece[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
  out.write(piece, static_cast<std::size_t>(bytes));
}

void putVariableLength(ofByteSink& out, std::uint32_t value) {
  unsigned char bytes[5];
  out.write(bytes, putMidiFileDelta(value, bytes));
}

void putMeta(ofByteSink& out, std::uint32_t delta, unsigned char type, const std::vector<unsigned char>& data) {
  putVariableLength(out, delta);
  const unsigned char head[2] = {kMeta, type};
  out.write(head, sizeof head);
  putVariableLength(out, static_cast<std::uint32_t>(data.size()));
  out.write(data.data(), data.size());
}

// A chunk's body is made twice: once to count its length, which comes first, then for real.
void putChunk(ofByteSink& out, const Chunk& type, const std::function<void(ofByteSink&)>& body) {
  ofByteCounter length;
  body(length);
  out.write(type.data(), type.size());
  putBigEndian(out, static_cast<std::uint32_t>(length.count), 4);
  body(out);
}

void putConductorTrack(ofByteSink& out, std::uint32_t endTick) {
  putMeta(out, 0, kTempo, {kMicrosecondsPerQuarter >> 16 & 0xFF, kMicrosecondsPerQuarter >> 8 & 0xFF,
                           kMicrosecondsPerQuarter & 0xFF});
  // A 4/4 signature (the denominator as a power of two), with 24 MIDI clocks a click and 8
  // thirty-second notes a quarter.
  putMeta(out, 0, kTimeSignature, {4, 2, 24, 8});
  // The metas before it have delta 0, so this delta alone places the track's end at endTick.
  putMeta(out, endTick, kEndOfTrack, {});
}

// A track's events into its chunk, each after its delta time from the one before.
class TrackEvents final : public MidiFileEvents {
public:
  explicit TrackEvents(ofByteSink& out) : out_(out) {}

  void event(std::uint32_t tick, const MidiBytes& message) override {
    unsigned char bytes[kMidiFileLongestEvent];
    std::size_t size = putMidiFileDelta(advanceTo(tick), bytes);
    size += putMidiFileMessage(message, bytes + size);
    out_.write(bytes, size);
  }

  void encoded(std::uint32_t firstTick, const unsigned char* events, std::size_t size,
               std::uint32_t lastTick) override {
    if (size == 0) return;
    putVariableLength(out_, advanceTo(firstTick));
    out_.write(events, size);
    // The events keep their distances: one that comes too early moves the rest with it.
    now_ += lastTick - std::min(firstTick, lastTick);
  }

  std::uint32_t now() const { return now_; }

private:
  std::uint32_t advanceTo(std::uint32_t tick) {
    // An event earlier than the last one written gets delta 0 rather than wrapping around the
    // unsigned range.
    const std::uint32_t delta = tick > now_ ? tick - now_ : 0;
    now_ += delta;
    return delta;
  }

  ofByteSink& out_;
  std::uint32_t now_ = 0;
};

void putPortTrack(ofByteSink& out, const MidiFileTrack& track, std::uint32_t endTick) {
  putMeta(out, 0, kTrackName, std::vector<unsigned char>(track.name.begin(), track.name.end()));
  putMeta(out, 0, kMidiPort, {track.port});
  TrackEvents events(out);
  track.replay(events);
  // If the events ran past endTick, the end of track comes right after the last event.
  putMeta(out, std::max(endTick, events.now()) - events.now(), kEndOfTrack, {});
}

}  // namespace

std::size_t putMidiFileDelta(std::uint32_t ticks, unsigned char* to) {
  // Seven bits a byte, most significant first, the top bit set on all bytes but the last.
  unsigned char groups[5];
  std::size_t count = 0;
  // A do-while loop, so 0 still yields one byte; for example, 200 gives the groups 0x48 and 0x01,
  // written as 0x81 0x48.
  do {
    groups[count++] = ticks & 0x7F;
    ticks >>= 7;
  } while (ticks != 0);
  for (std::size_t i = 0; i < count; ++i) {
    to[i] = static_cast<unsigned char>(groups[count - 1 - i] | (i + 1 < count ? 0x80 : 0));
  }
  return count;
}

std::size_t putMidiFileMessage(const MidiBytes& message, unsigned char* to) {
  const unsigned char kind = message[0] & 0xF0;
  // Only the status nibble decides the length, so the message is taken to start with a channel
  // status byte.
  const std::size_t length = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
  std::copy(message.begin(), message.begin() + static_cast<long>(length), to);
  return length;
}

void writeMidiFile(const std::vector<MidiFileTrack>& tracks, std::uint32_t endTick, ofByteSink& out) {
  putChunk(out, kHeaderChunk, [&](ofByteSink& header) {
    putBigEndian(header, 1, 2);
    // The count includes the conductor track.
    putBigEndian(header, static_cast<std::uint32_t>(tracks.size() + 1), 2);
    // Integer arithmetic: 1000000 / 1000000 * 1000 gives a division of 1000 ticks a quarter.
    putBigEndian(header, kMicrosecondsPerQuarter / 1000000 * kMidiFileTicksPerSecond, 2);
  });
  putChunk(out, kTrackChunk, [&](ofByteSink& body) { putConductorTrack(body, endTick); });
  for (const MidiFileTrack& track : tracks) {
    putChunk(out, kTrackChunk, [&](ofByteSink& body) { putPortTrack(body, track, endTick); });
  }
}
