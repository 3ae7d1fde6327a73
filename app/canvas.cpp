// The canvas: the strokes live in a render target of their own, so the background can change
// colour under them and a snapshot reads the strokes alone.
#include "ofApp.h"

void ofApp::allocateCanvas() {
  canvas.allocate(width(), height(), OF_FBO_RGBA, 0);
  clearCanvas();
  prepareSnapshots();
}

void ofApp::clearCanvas() {
  canvas.begin();
  ofClear(255, 255, 255, 0);
  canvas.end();
}

void ofApp::drawPressDot() {
  canvas.begin();
  ofFill();
  ofSetColor(0, 0, 0, 255);
  ofDrawCircle(static_cast<float>(gesture.lastX), static_cast<float>(gesture.lastY),
               static_cast<float>(strokeWidth / 2));
  canvas.end();
}

// The segment from the position before the drag to the drag's.
void ofApp::drawDragSegment(int button) {
  const auto fromX = static_cast<float>(gesture.previousX);
  const auto fromY = static_cast<float>(gesture.previousY);
  canvas.begin();
  // Only the left button draws; a drag with another button still plays.
  if (button <= 0) {
    ofSetColor(0, 0, 0, 255);
    ofSetLineWidth(static_cast<float>(strokeWidth));
    ofDrawLine(fromX, fromY, static_cast<float>(gesture.lastX), static_cast<float>(gesture.lastY));
    // Fills the notch where two wide segments meet at an angle.
    ofDrawCircle(fromX, fromY, static_cast<float>(strokeWidth / 2 - 1));
  }
  canvas.end();
}
