/*
 * Runs each test's app in a real window against one MIDI receiver that the whole process shares,
 * draws frames into an offscreen screen, and reads back what the receiver got. SetUp drains events
 * left by earlier tests before the app's setup can send any. TearDown ends the app unless the test
 * already did, then drains again.
 */
#include "app_fixture.h"

#include <chrono>
#include <thread>

#include "JackServer.h"
#include "ofGraphics.h"
#include "ofRecorder.h"
#include "ofWindow.h"

JackReceiver& midiReceiver() {
  static JackServer server;
  // The comma runs makeDefault once, on the first call, after the server is made and before the
  // receiver is made.
  static bool madeDefault = (server.makeDefault(), true);
  static JackReceiver receiver(server.name());
  (void)madeDefault;
  return receiver;
}

void AppTest::SetUp() {
  ensureTestWindow();
  midiReceiver().takeEvents();
  screen.allocate(ofGetWidth(), ofGetHeight());
  app = std::make_unique<ofApp>();
  app->setup();
}

void AppTest::TearDown() {
  if (app) endApp();
  // Let what the app sent settle so the next test starts with an empty receiver.
  midiReceiver().waitForEvents(1u << 30, std::chrono::milliseconds(30));
  midiReceiver().takeEvents();
}

void AppTest::frame() {
  app->update();
  screen.begin();
  ofClear(60, 60, 60, 255);
  app->draw();
  screen.end();
}

void AppTest::endApp() {
  app->exit();
  ofFinishDrawing();
  app.reset();
}

// Each event becomes {port, bytes...}: bytes 0x90 60 100 arriving on port 1 give {1, 144, 60,
// 100}.
std::vector<std::vector<int>> AppTest::takeMidi(size_t atLeast, int waitMs) {
  midiReceiver().waitForEvents(atLeast, std::chrono::milliseconds(waitMs));
  std::vector<std::vector<int>> out;
  for (const auto& e : midiReceiver().takeEvents()) {
    std::vector<int> m{e.port};
    for (unsigned char b : e.bytes) m.push_back(b);
    out.push_back(m);
  }
  return out;
}
