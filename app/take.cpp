// The take: what the performance sent since the last save, clear or start, saved with the
// picture as a Standard MIDI File. Messages are recorded as the MIDI system took them, at the
// time it took them (a value replaced while it waited for a slow output is not in the take),
// brought over to the loop's thread every frame and before the take ends; the file is made
// beside the loop with the picture.
#include "ofApp.h"

void ofApp::startTake() {
  take.clear(MidiTake::Clock::now());
  midiOut.setSentListener([this](const ofxMidiOut::Sent& sent) {
    if (sent.open != takeOpen) {
      // The port names of opens before this one are no longer needed.
      takePortNames.erase(takePortNames.begin(), takePortNames.lower_bound(sent.open));
      if (!takePortNames.empty() && takePortNames.begin()->first == sent.open) take.usePort(takePortNames.begin()->second);
      takeOpen = sent.open;
    }
    if (take.record(sent.bytes, sent.when)) showStatus(kTakeFull);
  });
}

void ofApp::clearTake() {
  midiOut.reportSent();
  take.clear(MidiTake::Clock::now());
}

ofSnapshotCompanion ofApp::finishTake(ofSnapshotQueue::Ticket ticket) {
  midiOut.reportSent();
  auto recording = std::make_shared<MidiTakeRecording>(take.finish(MidiTake::Clock::now()));
  takesInFlight[ticket] = recording;
  if (recording->empty()) return {};
  // The saving thread only reads the take; this thread touches it again once the save is over.
  return {".mid", [recording](ofByteSink& out) { writeMidiFileOf(*recording, out); }};
}

void ofApp::settleTake(ofSnapshotQueue::Ticket ticket, bool saved) {
  const auto inFlight = takesInFlight.find(ticket);
  if (inFlight == takesInFlight.end()) return;
  std::shared_ptr<MidiTakeRecording> recording = std::move(inFlight->second);
  takesInFlight.erase(inFlight);
  if (!saved) take.restore(std::move(*recording));
}

void ofApp::takeUsesCurrentPort(const std::optional<std::string>& name) {
  // Messages of this open may still wait in the sender: the take learns the name when they come.
  takePortNames[midiOut.lastOpen()] = name.value_or("port " + std::to_string(portIndex));
}
