/*
 * Runs the loop's hooks on the thread that constructed the app. setup resets the pen, the status
 * and the selection, sizes the canvas, readies saving and starts the performance. Each pointer
 * hook updates the gesture, then draws on the canvas and plays on the performance. update brings
 * sent MIDI into the take, ends a selection when the status text ends, and handles finished saves.
 */
#include "ofApp.h"

#include <utility>

#include "ofSaveFolder.h"
#include "ofxMidiOut.h"

// midiOut is declared before performance, so *midiOut is already set when performance binds to it.
ofApp::ofApp() : midiOut(std::make_unique<ofxMidiOut>("ofxMidiOut Client")) { appThread_.bindToThisThread(); }

ofApp::ofApp(std::unique_ptr<MidiOutput> output, int givenWidth, int givenHeight, std::size_t takeBlocks)
    : givenWidth_(givenWidth), givenHeight_(givenHeight), midiOut(std::move(output)) {
  appThread_.bindToThisThread();
  // The recorder is replaced only when a size other than the default is asked for.
  if (takeBlocks != MidiTakeRecorder::kDefaultBlocks) performance.take() = MidiTakeRecorder(takeBlocks);
}

ofApp::~ofApp() {
  OF_CHECK_THREAD(appThread_, "ofApp::~ofApp");
  // A note still sounding when the program ends gets its note-off before the port closes.
  performance.endNote();
}

void ofApp::setup() {
  OF_CHECK_THREAD(appThread_, "ofApp::setup");
  gesture = {};
  strokeWidth = 3;
  selectMode = SelectMode::None;
  showStatus("> STARTING");
  canvas.allocate(width(), height());
  saving.prepareFor(canvas.pixelSource(), ofGetSaveFolder());
  performance.start();
}

void ofApp::update() {
  OF_CHECK_THREAD(appThread_, "ofApp::update");
  recordSent();
  // The end of the text ends any selection mode too.
  if (status.tick()) selectMode = SelectMode::None;
  reportFinishedSaves();
}

void ofApp::draw() {
  OF_CHECK_THREAD(appThread_, "ofApp::draw");
  // While the pen is down the background turns pink: green and blue are 200 instead of 255.
  const int g = gesture.penDown ? 200 : 255;
  ofClear(255, g, g, 255);
  canvas.draw();
  status.draw();
}

void ofApp::mousePressed(int x, int y, int /*button*/) {
  OF_CHECK_THREAD(appThread_, "ofApp::mousePressed");
  gesture.press(x, y);
  // Draws at lastX and lastY, which press has just set to x and y.
  canvas.dot(gesture.lastX, gesture.lastY, strokeWidth);
  performance.startNote(gesture, width(), height());
}

void ofApp::mouseDragged(int x, int y, int button) {
  OF_CHECK_THREAD(appThread_, "ofApp::mouseDragged");
  gesture.drag(x, y);
  // Only the left button draws; a drag with another button still plays.
  if (button <= 0) canvas.segment(gesture.previousX, gesture.previousY, gesture.lastX, gesture.lastY, strokeWidth);
  performance.bendNote(gesture, width());
}

void ofApp::mouseReleased(int /*x*/, int /*y*/, int /*button*/) {
  OF_CHECK_THREAD(appThread_, "ofApp::mouseReleased");
  gesture.release();
  performance.endNote();
}

// A given size of 0 or less means the window's own size.
int ofApp::width() const { return givenWidth_ > 0 ? givenWidth_ : ofGetWidth(); }

int ofApp::height() const { return givenHeight_ > 0 ? givenHeight_ : ofGetHeight(); }

void ofApp::showStatus(const std::string& text) { status.show(text); }
