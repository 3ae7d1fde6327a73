// The take beside each picture: the performance records it; the app hands it to the save and
// puts back a take whose save failed.
#include "ofApp.h"

#include <utility>

#include "MidiTakeFile.h"

void ofApp::recordSent() {
  if (performance.recordSent()) showStatus(kTakeFull);
}

void ofApp::clearTake() {
  if (performance.clearTake()) showStatus(kTakeFull);
}

ofSnapshotCompanion ofApp::finishTake(ofSnapshotQueue::Ticket ticket) {
  Performance::FinishedTake finished = performance.finishTake();
  if (finished.becameFull) showStatus(kTakeFull);
  auto recording = std::make_shared<MidiTake>(std::move(finished.recording));
  takesInFlight[ticket] = recording;
  if (recording->empty()) return {};
  // The saving thread only reads the take; this thread touches it again once the save is over.
  return {".mid", [recording](ofByteSink& out) { writeMidiFileOf(*recording, out); }};
}

void ofApp::settleTake(ofSnapshotQueue::Ticket ticket, bool saved) {
  const auto inFlight = takesInFlight.find(ticket);
  if (inFlight == takesInFlight.end()) return;
  std::shared_ptr<MidiTake> recording = std::move(inFlight->second);
  takesInFlight.erase(inFlight);
  if (!saved) performance.restoreTake(std::move(*recording));
}
