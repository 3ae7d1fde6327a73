/*
 * Keeps the current surface, the view and the saved views as globals, and turns each drawing call
 * into a command stamped with them and the style by ofRecordingState().
 */
#include "ofGraphics.h"

#include <vector>

#include "ofRecorder.h"

namespace {

// A zero-size view until ofSetupScreenView is called.
ofView currentView;
std::vector<ofView> savedViews;
unsigned int currentSurface = 0;

}  // namespace

ofDrawState ofRecordingState() {
  const ofStyle& style = ofGetStyle();
  return ofDrawState{currentSurface, currentView, style.color, style.lineWidth};
}

void ofSetupScreenView(int width, int height, bool topRowFirst) { currentView = ofView{width, height, topRowFirst}; }

void ofSetDrawingSurface(unsigned int surface) { currentSurface = surface; }

unsigned int ofGetDrawingSurface() { return currentSurface; }

void ofPushView() { savedViews.push_back(currentView); }

void ofPopView() {
  // A pop with nothing saved leaves the view as it is.
  if (savedViews.empty()) return;
  currentView = savedViews.back();
  savedViews.pop_back();
}

void ofClear(int r, int g, int b, int a) {
  // Clamped, so 300 becomes 255 and -5 becomes 0.
  const auto byte = [](int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); };
  ofRecord(ofCommand::Clear{ofRecordingState(), ofColor{byte(r), byte(g), byte(b), byte(a)}});
}

void ofDrawLine(float x1, float y1, float x2, float y2) {
  ofRecord(ofCommand::Line{ofRecordingState(), x1, y1, x2, y2});
}

void ofDrawCircle(float x, float y, float radius) {
  // A negative radius also records no command.
  if (radius <= 0) return;
  ofRecord(ofCommand::Circle{ofRecordingState(), ofGetStyle().fill, x, y, radius});
}

void ofStallRenderer(int milliseconds) { ofRecord(ofCommand::Stall{milliseconds}); }
