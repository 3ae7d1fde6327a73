#include "statusLine.h"

#include "ofMain.h"

StatusLine::StatusLine() { appThread_.bindToThisThread(); }

void StatusLine::show(const std::string& text) {
  OF_CHECK_THREAD(appThread_, "StatusLine::show");
  statusText = text;
  statusFramesLeft = statusDuration;
  statusVisible = true;
}

bool StatusLine::tick() {
  OF_CHECK_THREAD(appThread_, "StatusLine::tick");
  if (!statusVisible) return false;
  --statusFramesLeft;
  if (statusFramesLeft >= 0) return false;
  statusVisible = false;
  return true;
}

void StatusLine::draw() const {
  OF_CHECK_THREAD(appThread_, "StatusLine::draw");
  if (!statusVisible) return;
  // The colour stays current after the frame; the canvas drawn with it looks the same.
  ofSetColor(0, 0, 0, 255);
  ofDrawBitmapString(statusText, 20, 20, 0);
}
