#pragma once
// The real ofApp, started as the loop starts it, on the test binary's hidden window.
// An AppTest's app plays into a recording output: its tests look at pixels and files. A
// JackAppTest's plays into a private JACK server whose receiver owns the only two MIDI inputs
// (ports 0 and 1), for tests of what reaches it; a DeliveryTest's has no window.
// Each case makes its own app; the window, the server and the receiver are the binary's,
// made on first use, so that any number of cases share them in one process.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "JackReceiver.h"
#include "MidiOutput.h"
#include "RecordingMidiOutput.h"
#include "glEnvironment.h"
#include "ofApp.h"

// The binary's one private server and receiver, made on first use.
JackReceiver& midiReceiver();

class AppTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new app, set up, playing through the output makeOutput() makes.
  void startApp();
  // Ends the app as the loop does: the exit hook, then destruction (which waits for queued MIDI
  // and for saves in flight).
  void endApp();

  // Runs the loop's frame, drawn into `screen`, a window-sized target standing in for the window.
  void frame();
  // What the last frame() drew.
  PixelGrid screenPixels() { return PixelGrid(screen); }
  // The strokes on the app's canvas now.
  PixelGrid canvasPixels() { return PixelGrid(app->getCanvas().pixelSource()); }
  // The status text shown now, "" when none is.
  std::string statusShown() const;

  std::unique_ptr<ofApp> app;
  MidiOutput* output = nullptr;  // the app's, while it lives
  ofFbo screen;

private:
  virtual std::unique_ptr<MidiOutput> makeOutput();
  virtual bool windowless() const { return false; }

  std::vector<RecordingMidiOutput::Message> delivered_;
};

class JackAppTest : public AppTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Received MIDI since the last call, as messages of three bytes, each with the receiving port.
  std::vector<std::vector<int>> takeMidi(size_t atLeast, int waitMs = 3000);
  // Everything the app has sent so far, and only that: a marker sent after it through the same
  // output, on the port open now, arrives after all of it, so nothing sent is missed however
  // late it comes. Needs a port open.
  std::vector<std::vector<int>> takeAllMidi();

private:
  std::unique_ptr<MidiOutput> makeOutput() override;

  int lateCyclesAtStart_ = 0;
};

// The same app with no window, taking the test window's size as its own: for tests of what
// reaches the receiver, which draw nothing anyone reads.
class DeliveryTest : public JackAppTest {
private:
  bool windowless() const override { return true; }
};

// An app with no window on the system's MIDI output, set up, as DeliveryTest makes it; `output`
// is its MIDI output.
std::unique_ptr<ofApp> makeWindowlessApp(MidiOutput*& output);
