#include "ofApp.h"

#include <utility>

#include "ofxMidiOut.h"

ofApp::ofApp() : midiOut(std::make_unique<ofxMidiOut>("ofxMidiOut Client")) {}

ofApp::ofApp(std::unique_ptr<MidiOutput> output, int givenWidth, int givenHeight)
    : midiOut(std::move(output)), givenWidth_(givenWidth), givenHeight_(givenHeight) {}

ofApp::~ofApp() {
  // A note still sounding when the program ends gets its note-off before the port closes.
  performance.endNote();
}

void ofApp::setup() {
  gesture = {};
  strokeWidth = 3;
  selectMode = SelectMode::None;
  statusDuration = 200;
  statusVisible = false;
  showStatus("> STARTING");
  allocateCanvas();
  performance.start();
}

void ofApp::update() {
  recordSent();
  countDownStatus();
  reportFinishedSnapshots();
}

void ofApp::draw() {
  const int g = gesture.penDown ? 200 : 255;
  ofClear(255, g, g, 255);
  canvas.draw(0, 0);
  if (statusVisible) drawStatus();
}

void ofApp::mousePressed(int x, int y, int /*button*/) {
  gesture.press(x, y);
  drawPressDot();
  performance.startNote(gesture, width(), height());
}

void ofApp::mouseDragged(int x, int y, int button) {
  gesture.drag(x, y);
  drawDragSegment(button);
  performance.bendNote(gesture, width());
}

void ofApp::mouseReleased(int /*x*/, int /*y*/, int /*button*/) {
  gesture.release();
  performance.endNote();
}

int ofApp::width() const { return givenWidth_ > 0 ? givenWidth_ : ofGetWidth(); }

int ofApp::height() const { return givenHeight_ > 0 ? givenHeight_ : ofGetHeight(); }
