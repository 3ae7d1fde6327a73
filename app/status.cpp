// The status line: one short text in the top-left corner for a fixed number of frames.
// It is also the clock of the keyboard's selection modes.
#include "ofApp.h"

void ofApp::showStatus(const std::string& text) {
  statusText = text;
  statusFramesLeft = statusDuration;
  statusVisible = true;
}

void ofApp::countDownStatus() {
  if (!statusVisible) return;
  --statusFramesLeft;
  if (statusFramesLeft < 0) {
    statusVisible = false;
    selectMode = SelectMode::None;
  }
}

void ofApp::drawStatus() {
  ofSetColor(0, 0, 0, 255);
  ofDrawBitmapString(statusText, 20, 20, 0);
}
