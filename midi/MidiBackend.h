#pragma once
// The one class that talks to RtMidi. Only the sender thread uses it: RtMidi objects are not
// meant to be shared between threads. Every library error comes back as text for our own log
// line; nothing throws out of here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class RtMidiOut;
class JackServerWatch;

class MidiBackend {
public:
  // Linux: the ALSA sequencer when it can be opened, else JACK when a server runs, else none.
  // Windows and macOS: RtMidi's own choice (WinMM, CoreMIDI).
  static std::unique_ptr<MidiBackend> choose(const std::string& clientName);
  ~MidiBackend();
  MidiBackend(const MidiBackend&) = delete;
  MidiBackend& operator=(const MidiBackend&) = delete;

  // False when no MIDI system was found.
  bool hasOutput() const { return out_ != nullptr; }
  unsigned int portCount();
  // "" for an index that does not exist.
  std::string portName(unsigned int index);
  // Closes any open port first. On failure the port stays closed and `error` says why.
  bool open(unsigned int index, std::string& error);
  void close();
  bool send(const unsigned char* bytes, std::size_t size, std::string& error);

private:
  MidiBackend(std::unique_ptr<RtMidiOut> out, std::unique_ptr<JackServerWatch> watch);
  bool serverStopped() const;
  std::uint64_t currentCycle() const;
  void waitForCycle(std::uint64_t cycle);
  void waitUntilConnected();
  void waitForRoomInThisCycle();
  void waitUntilDelivered();
  static void onLibraryError(int type, const std::string& text, void* self);

  std::unique_ptr<RtMidiOut> out_;
  std::unique_ptr<JackServerWatch> watch_;
  std::string lastError_;
  // Ours, not RtMidi's: after the JACK server has died RtMidi's port is never closed.
  bool portOpen_ = false;
  std::uint64_t cycle_ = 0;
  int sentThisCycle_ = 0;
  bool sentSinceDelivered_ = false;  // messages written since the last wait for delivery
  // Set by an open until its first send: the cycle from which the connection carries messages.
  std::optional<std::uint64_t> connectedFromCycle_;
};
