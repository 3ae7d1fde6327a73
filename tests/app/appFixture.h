#pragma once
// The real ofApp, started as the loop starts it, on the test binary's hidden window, playing
// into a private JACK server whose receiver owns the only two MIDI inputs (ports 0 and 1).
// A DeliveryTest's app has no window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "JackReceiver.h"
#include "glEnvironment.h"
#include "ofApp.h"

// The binary's one private server and receiver, made on first use.
JackReceiver& midiReceiver();

class AppTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new app playing through the system's MIDI output, set up.
  virtual std::unique_ptr<ofApp> makeApp();

  // Runs the loop's frame, drawn into `screen`, a window-sized target standing in for the window.
  void frame();
  // What the last frame() drew.
  PixelGrid screenPixels() { return PixelGrid(screen); }
  // Ends the app as the loop does: the exit hook, then destruction (which waits for queued MIDI).
  void endApp();
  // Received MIDI since the last call, as messages of three bytes, each with the receiving port.
  std::vector<std::vector<int>> takeMidi(size_t atLeast, int waitMs = 3000);
  // Everything the app has sent so far, and only that: a marker sent after it through the same
  // output, on the port open now, arrives after all of it, so nothing sent is missed however
  // late it comes. Needs a port open.
  std::vector<std::vector<int>> takeAllMidi();

  std::unique_ptr<ofApp> app;
  ofFbo screen;

private:
  int lateCyclesAtStart_ = 0;
};

// The same app with no window, taking the test window's size as its own: for tests of what
// reaches the receiver, which draw nothing anyone reads.
class DeliveryTest : public AppTest {
protected:
  std::unique_ptr<ofApp> makeApp() override;
};

// An app with no window on the system's MIDI output, set up, as DeliveryTest makes it.
std::unique_ptr<ofApp> makeWindowlessApp();
