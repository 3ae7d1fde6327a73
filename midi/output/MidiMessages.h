#pragma once
// Any thread: pure functions.
// The short channel messages the program sends, as the three bytes that go out, and what the
// sender and its queue read in them. Every message is built here.
//
// A channel is 1 to 16 and goes into the status byte's low four bits as channel - 1. The data
// bytes are the low eight bits of the values given, except a pitch bend's, which are its
// value's low and high seven bits (0 to 16383, centre 8192): nothing else is masked.
#include <array>
#include <cstdint>

using MidiBytes = std::array<unsigned char, 3>;

// A short channel message and the port it went to, as whoever follows it numbers its ports.
struct MidiPortMessage {
  std::uint32_t port = 0;
  MidiBytes bytes{};

  bool operator==(const MidiPortMessage& other) const { return port == other.port && bytes == other.bytes; }
};

// The kinds, the status byte's high four bits.
constexpr unsigned char kMidiNoteOff = 0x80;
constexpr unsigned char kMidiNoteOn = 0x90;
constexpr unsigned char kMidiControlChange = 0xB0;
constexpr unsigned char kMidiPitchBend = 0xE0;

inline MidiBytes midiMessage(unsigned char kind, int channel, int data1, int data2) {
  return {static_cast<unsigned char>(kind + channel - 1), static_cast<unsigned char>(data1),
          static_cast<unsigned char>(data2)};
}
inline MidiBytes midiNoteOn(int channel, int note, int velocity) {
  return midiMessage(kMidiNoteOn, channel, note, velocity);
}
inline MidiBytes midiNoteOff(int channel, int note, int velocity) {
  return midiMessage(kMidiNoteOff, channel, note, velocity);
}
inline MidiBytes midiControlChange(int channel, int controller, int value) {
  return midiMessage(kMidiControlChange, channel, controller, value);
}
inline MidiBytes midiPitchBend(int channel, int value) {
  return midiMessage(kMidiPitchBend, channel, value & 0x7F, (value >> 7) & 0x7F);
}

inline int midiKind(const MidiBytes& message) { return message[0] & 0xF0; }
// The status byte's low four bits: 0 to 15, the channel minus one.
inline int midiChannel(const MidiBytes& message) { return message[0] & 0x0F; }
// A note-on that starts a note: one of velocity 0 ends it, as a note-off does.
inline bool isMidiNoteOn(const MidiBytes& message) { return midiKind(message) == kMidiNoteOn && message[2] != 0; }
inline bool isMidiNoteOff(const MidiBytes& message) {
  return midiKind(message) == kMidiNoteOff || (midiKind(message) == kMidiNoteOn && message[2] == 0);
}
inline bool isNoteMessage(const MidiBytes& message) {
  return midiKind(message) == kMidiNoteOff || midiKind(message) == kMidiNoteOn;
}
// Pitch bend and control change: the messages that only set a value.
inline bool isContinuousMessage(const MidiBytes& message) {
  return midiKind(message) == kMidiPitchBend || midiKind(message) == kMidiControlChange;
}
// Whether two note messages name the same note: the same channel and pitch.
inline bool namesSameNote(const MidiBytes& a, const MidiBytes& b) {
  return midiChannel(a) == midiChannel(b) && a[1] == b[1];
}
