// The choice of MIDI system where RtMidi's default is the one to use (Windows, macOS).
#include "MidiBackend.h"

std::unique_ptr<MidiBackend> MidiBackend::choose(const std::string& clientName, std::function<void()>) {
  if (auto backend = tryApi(RtMidi::UNSPECIFIED, clientName, std::make_unique<MidiApiQuirks>())) return backend;
  return none();
}
