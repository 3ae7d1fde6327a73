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

void putBigEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A variable-length quantity: seven bits a byte, most significant first, the top bit set on
// all bytes but the last.
void putVariableLength(std::vector<unsigned char>& out, std::uint32_t value) {
  unsigned char groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<unsigned char>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

void putMeta(std::vector<unsigned char>& out, unsigned char type, const std::vector<unsigned char>& data) {
  out.push_back(kMeta);
  out.push_back(type);
  putVariableLength(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

int messageLength(unsigned char status) {
  const unsigned char kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

// A chunk is written in place: its length is filled in once its body is there, so no track is
// copied after it is made.
std::size_t beginChunk(std::vector<unsigned char>& out, const std::array<unsigned char, 4>& type) {
  out.insert(out.end(), type.begin(), type.end());
  putBigEndian(out, 0, 4);
  return out.size();
}

void endChunk(std::vector<unsigned char>& out, std::size_t bodyStart) {
  const auto length = static_cast<std::uint32_t>(out.size() - bodyStart);
  for (int i = 0; i < 4; ++i) out[bodyStart - 4 + i] = static_cast<unsigned char>(length >> (8 * (3 - i)));
}

constexpr std::array<unsigned char, 4> kHeaderChunk = {'M', 'T', 'h', 'd'};
constexpr std::array<unsigned char, 4> kTrackChunk = {'M', 'T', 'r', 'k'};

void putConductorTrack(std::vector<unsigned char>& out, std::uint32_t endTick) {
  const std::size_t body = beginChunk(out, kTrackChunk);
  out.push_back(0);
  putMeta(out, kTempo, {kMicrosecondsPerQuarter >> 16 & 0xFF, kMicrosecondsPerQuarter >> 8 & 0xFF,
                        kMicrosecondsPerQuarter & 0xFF});
  out.push_back(0);
  putMeta(out, kTimeSignature, {4, 2, 24, 8});
  putVariableLength(out, endTick);
  putMeta(out, kEndOfTrack, {});
  endChunk(out, body);
}

void putPortTrack(std::vector<unsigned char>& out, const MidiFileTrack& track, std::uint32_t endTick) {
  const std::size_t body = beginChunk(out, kTrackChunk);
  out.push_back(0);
  putMeta(out, kTrackName, std::vector<unsigned char>(track.name.begin(), track.name.end()));
  out.push_back(0);
  putMeta(out, kMidiPort, {track.port});
  std::uint32_t now = 0;
  for (const MidiFileEvent& event : track.events) {
    const std::uint32_t tick = std::max(event.tick, now);
    putVariableLength(out, tick - now);
    now = tick;
    out.insert(out.end(), event.bytes.begin(), event.bytes.begin() + messageLength(event.bytes[0]));
  }
  putVariableLength(out, std::max(endTick, now) - now);
  putMeta(out, kEndOfTrack, {});
  endChunk(out, body);
}

}  // namespace

std::vector<unsigned char> writeMidiFile(const std::vector<MidiFileTrack>& tracks, std::uint32_t endTick) {
  std::size_t size = 64;
  for (const MidiFileTrack& track : tracks) size += 32 + track.name.size() + track.events.size() * 5;
  std::vector<unsigned char> file;
  file.reserve(size);
  const std::size_t header = beginChunk(file, kHeaderChunk);
  putBigEndian(file, 1, 2);
  putBigEndian(file, static_cast<std::uint32_t>(tracks.size() + 1), 2);
  putBigEndian(file, kMicrosecondsPerQuarter / 1000000 * kMidiFileTicksPerSecond, 2);
  endChunk(file, header);
  putConductorTrack(file, endTick);
  for (const MidiFileTrack& track : tracks) putPortTrack(file, track, endTick);
  return file;
}
