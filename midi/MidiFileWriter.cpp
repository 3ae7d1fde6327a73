#include "MidiFileWriter.h"

#include <algorithm>

namespace {

constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kTrackName = 0x03;
constexpr unsigned char kMidiPort = 0x21;
constexpr unsigned char kEndOfTrack = 0x2F;
constexpr unsigned char kTempo = 0x51;
constexpr unsigned char kTimeSignature = 0x58;
constexpr std::uint32_t kMicrosecondsPerQuarter = 1000000;

using Chunk = std::array<unsigned char, 4>;
constexpr Chunk kHeaderChunk = {'M', 'T', 'h', 'd'};
constexpr Chunk kTrackChunk = {'M', 'T', 'r', 'k'};

void putBigEndian(ofByteSink& out, std::uint32_t value, int bytes) {
  unsigned char piece[4];
  for (int i = 0; i < bytes; ++i) piece[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
  out.write(piece, static_cast<std::size_t>(bytes));
}

// A variable-length quantity into `to` (room for 5 bytes): seven bits a byte, most significant
// first, the top bit set on all bytes but the last. Returns its length.
int variableLength(std::uint32_t value, unsigned char* to) {
  unsigned char groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  for (int i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(groups[count - 1 - i] | (i + 1 < count ? 0x80 : 0));
  return count;
}

void putVariableLength(ofByteSink& out, std::uint32_t value) {
  unsigned char bytes[5];
  out.write(bytes, static_cast<std::size_t>(variableLength(value, bytes)));
}

void putMeta(ofByteSink& out, std::uint32_t delta, unsigned char type, const std::vector<unsigned char>& data) {
  putVariableLength(out, delta);
  const unsigned char head[2] = {kMeta, type};
  out.write(head, sizeof head);
  putVariableLength(out, static_cast<std::uint32_t>(data.size()));
  out.write(data.data(), data.size());
}

// A delta time of up to five bytes and a message of up to three.
constexpr std::size_t kLongestEvent = 8;

int messageLength(unsigned char status) {
  const unsigned char kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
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
  putMeta(out, 0, kTimeSignature, {4, 2, 24, 8});
  putMeta(out, endTick, kEndOfTrack, {});
}

void putPortTrack(ofByteSink& out, const MidiFileTrack& track, std::uint32_t endTick) {
  putMeta(out, 0, kTrackName, std::vector<unsigned char>(track.name.begin(), track.name.end()));
  putMeta(out, 0, kMidiPort, {track.port});
  std::uint32_t now = 0;
  track.replay([&](const MidiFileEvent* events, std::size_t count) {
    // Each event as its delta time, then the message; gathered so that a run is a few writes.
    unsigned char bytes[4096];
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (used + kLongestEvent > sizeof bytes) {
        out.write(bytes, used);
        used = 0;
      }
      const MidiFileEvent& event = events[i];
      const std::uint32_t tick = std::max(event.tick, now);
      used += static_cast<std::size_t>(variableLength(tick - now, bytes + used));
      now = tick;
      const int length = messageLength(event.bytes[0]);
      std::copy(event.bytes.begin(), event.bytes.begin() + length, bytes + used);
      used += static_cast<std::size_t>(length);
    }
    out.write(bytes, used);
  });
  putMeta(out, std::max(endTick, now) - now, kEndOfTrack, {});
}

}  // namespace

void writeMidiFile(const std::vector<MidiFileTrack>& tracks, std::uint32_t endTick, ofByteSink& out) {
  putChunk(out, kHeaderChunk, [&](ofByteSink& header) {
    putBigEndian(header, 1, 2);
    putBigEndian(header, static_cast<std::uint32_t>(tracks.size() + 1), 2);
    putBigEndian(header, kMicrosecondsPerQuarter / 1000000 * kMidiFileTicksPerSecond, 2);
  });
  putChunk(out, kTrackChunk, [&](ofByteSink& body) { putConductorTrack(body, endTick); });
  for (const MidiFileTrack& track : tracks) {
    putChunk(out, kTrackChunk, [&](ofByteSink& body) { putPortTrack(body, track, endTick); });
  }
}
