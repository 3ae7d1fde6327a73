#include "ofApp.h"

ofApp::~ofApp() {
  // A note still sounding when the program ends gets its note-off before the port closes.
  endNote();
}

void ofApp::setup() {
  lastX = 0;
  lastY = 0;
  penDown = false;
  strokeWidth = 3;
  selectMode = 0;
  statusDuration = 200;
  statusVisible = false;
  showStatus("> STARTING");
  allocateCanvas();
  channel = 1;
  portIndex = 1;
  startTake();
  openFirstPort();
}

void ofApp::update() {
  midiOut.reportSent();
  countDownStatus();
  reportFinishedSnapshots();
}

void ofApp::draw() {
  const int g = penDown ? 200 : 255;
  ofClear(255, g, g, 255);
  canvas.draw(0, 0);
  if (statusVisible) drawStatus();
}

void ofApp::mousePressed(int x, int y, int /*button*/) {
  drawPressDot(x, y);
  startNote(y);
}

void ofApp::mouseDragged(int x, int y, int button) {
  drawDragSegment(x, y, button);
  bendNote(y);
}

void ofApp::mouseReleased(int /*x*/, int /*y*/, int /*button*/) {
  penDown = false;
  endNote();
}
