// The canvas: the strokes live in a render target of their own, so the background can change
// colour under them and a snapshot reads the strokes alone.
#include "ofApp.h"

void ofApp::allocateCanvas() {
  canvas.allocate(ofGetWidth(), ofGetHeight(), OF_FBO_RGBA, 0);
  clearCanvas();
  prepareSnapshots();
}

void ofApp::clearCanvas() {
  canvas.begin();
  ofClear(255, 255, 255, 0);
  canvas.end();
}

void ofApp::drawPressDot(int x, int y) {
  lastX = x;
  lastY = y;
  pressY = y;
  penDown = true;
  canvas.begin();
  ofFill();
  ofSetColor(0, 0, 0, 255);
  ofDrawCircle(static_cast<float>(lastX), static_cast<float>(lastY), static_cast<float>(strokeWidth / 2));
  canvas.end();
}

void ofApp::drawDragSegment(int x, int y, int button) {
  canvas.begin();
  // Only the left button draws; a drag with another button still plays.
  if (button <= 0) {
    ofSetColor(0, 0, 0, 255);
    ofSetLineWidth(static_cast<float>(strokeWidth));
    ofDrawLine(static_cast<float>(lastX), static_cast<float>(lastY), static_cast<float>(x), static_cast<float>(y));
    // Fills the notch where two wide segments meet at an angle.
    ofDrawCircle(static_cast<float>(lastX), static_cast<float>(lastY), static_cast<float>(strokeWidth / 2 - 1));
  }
  canvas.end();
  lastX = x;
  lastY = y;
}
