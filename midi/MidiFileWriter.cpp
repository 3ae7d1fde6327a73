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

void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body) {
  out.insert(out.end(), type, type + 4);
  putBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
}

std::vector<unsigned char> conductorTrack(std::uint32_t endTick) {
  std::vector<unsigned char> body;
  body.push_back(0);
  putMeta(body, kTempo, {kMicrosecondsPerQuarter >> 16 & 0xFF, kMicrosecondsPerQuarter >> 8 & 0xFF,
                         kMicrosecondsPerQuarter & 0xFF});
  body.push_back(0);
  putMeta(body, kTimeSignature, {4, 2, 24, 8});
  putVariableLength(body, endTick);
  putMeta(body, kEndOfTrack, {});
  return body;
}

std::vector<unsigned char> portTrack(const MidiFileTrack& track, std::uint32_t endTick) {
  std::vector<unsigned char> body;
  body.reserve(16 + track.name.size() + track.events.size() * 5);
  body.push_back(0);
  putMeta(body, kTrackName, std::vector<unsigned char>(track.name.begin(), track.name.end()));
  body.push_back(0);
  putMeta(body, kMidiPort, {track.port});
  std::uint32_t now = 0;
  for (const MidiFileEvent& event : track.events) {
    const std::uint32_t tick = std::max(event.tick, now);
    putVariableLength(body, tick - now);
    now = tick;
    body.insert(body.end(), event.bytes.begin(), event.bytes.begin() + messageLength(event.bytes[0]));
  }
  putVariableLength(body, std::max(endTick, now) - now);
  putMeta(body, kEndOfTrack, {});
  return body;
}

}  // namespace

std::vector<unsigned char> writeMidiFile(const std::vector<MidiFileTrack>& tracks, std::uint32_t endTick) {
  std::vector<unsigned char> header;
  putBigEndian(header, 1, 2);
  putBigEndian(header, static_cast<std::uint32_t>(tracks.size() + 1), 2);
  putBigEndian(header, kMicrosecondsPerQuarter / 1000000 * kMidiFileTicksPerSecond, 2);
  std::vector<unsigned char> file;
  putChunk(file, "MThd", header);
  putChunk(file, "MTrk", conductorTrack(endTick));
  for (const MidiFileTrack& track : tracks) putChunk(file, "MTrk", portTrack(track, endTick));
  return file;
}
