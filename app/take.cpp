// The take beside each picture: the performance records it; the app hands it to the save
// (pictureSaving.h) and puts back a take whose save failed.
#include "ofApp.h"

void ofApp::recordSent() {
  if (performance.recordSent()) showStatus(kTakeFull);
}

void ofApp::clearTake() {
  if (performance.clearTake()) showStatus(kTakeFull);
}

MidiTake ofApp::finishTake() {
  Performance::FinishedTake finished = performance.finishTake();
  if (finished.becameFull) showStatus(kTakeFull);
  return std::move(finished.recording);
}
