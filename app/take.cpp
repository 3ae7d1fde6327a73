// The take: what the performance sent since the last save, clear or start, saved with the
// picture as a Standard MIDI File. Messages are stamped as the hooks hand them to the MIDI
// output, on the thread that runs the hooks; the file is made beside the loop with the picture.
#include "ofApp.h"

void ofApp::startTake() {
  take.clear(MidiTake::Clock::now());
  midiOut.setSentListener([this](const std::array<unsigned char, 3>& bytes) {
    if (take.record(bytes, MidiTake::Clock::now())) showStatus(kTakeFull);
  });
}

void ofApp::clearTake() { take.clear(MidiTake::Clock::now()); }

ofSnapshotCompanion ofApp::finishTake() {
  auto recording = std::make_shared<MidiTakeRecording>(take.finish(MidiTake::Clock::now()));
  takesInFlight.push_back(recording);
  if (recording->empty()) return {};
  // The saving thread only reads the take; this thread touches it again once the save is over.
  return {".mid", [recording](ofByteSink& out) { writeMidiFileOf(*recording, out); }};
}

void ofApp::settleTake(bool saved) {
  if (takesInFlight.empty()) return;
  std::shared_ptr<MidiTakeRecording> recording = std::move(takesInFlight.front());
  takesInFlight.pop_front();
  if (!saved) take.restore(std::move(*recording));
}

void ofApp::takeUsesCurrentPort(const std::optional<std::string>& name) {
  take.usePort(name.value_or("port " + std::to_string(portIndex)));
}
