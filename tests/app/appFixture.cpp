#include "appFixture.h"

#include <chrono>
#include <cstdio>

#include "JackServer.h"
#include "TestDisplay.h"
#include "ofxMidiOut.h"
#include "ofRecorder.h"
#include "ofWindow.h"

JackReceiver& midiReceiver() {
  static JackServer server;
  static bool madeDefault = (server.makeDefault(), true);
  static JackReceiver receiver(server.name());
  (void)madeDefault;
  return receiver;
}

void AppTest::SetUp() {
  midiReceiver().takeEvents();
  lateCyclesAtStart_ = midiReceiver().lateCycles();
  app = makeApp();
}

std::unique_ptr<ofApp> AppTest::makeApp() {
  ensureTestWindow();
  screen.allocate(ofGetWidth(), ofGetHeight());
  auto made = std::make_unique<ofApp>();
  made->setup();
  return made;
}

std::unique_ptr<ofApp> DeliveryTest::makeApp() { return makeWindowlessApp(); }

std::unique_ptr<ofApp> makeWindowlessApp() {
  auto made = std::make_unique<ofApp>(std::make_unique<ofxMidiOut>(), kTestScreenWidth, kTestScreenHeight);
  made->setup();
  return made;
}

void AppTest::TearDown() {
  // Ending the app delivers everything it sent before the port goes, so the next test starts
  // with an empty receiver.
  if (app) endApp();
  midiReceiver().takeEvents();
  if (HasFailure()) std::fputs(midiReceiver().lateCyclesNote(lateCyclesAtStart_).c_str(), stdout);
}

void AppTest::frame() { ofRunFrame(*app, &screen); }

void AppTest::endApp() {
  app->exit();
  ofFinishDrawing();
  app.reset();
}

namespace {

std::vector<int> asMessage(const ReceivedEvent& e) {
  std::vector<int> m{e.port};
  for (unsigned char b : e.bytes) m.push_back(b);
  return m;
}

// Controller 119 on channel 16: nothing the app plays.
const std::vector<unsigned char> kMarker = {0xBF, 119, 127};

}  // namespace

std::vector<std::vector<int>> AppTest::takeMidi(size_t atLeast, int waitMs) {
  midiReceiver().waitForEvents(atLeast, std::chrono::milliseconds(waitMs));
  std::vector<std::vector<int>> out;
  for (const auto& e : midiReceiver().takeEvents()) out.push_back(asMessage(e));
  return out;
}

std::vector<std::vector<int>> AppTest::takeAllMidi() {
  app->midiOut->send(midiControlChange(16, kMarker[1], kMarker[2]));
  std::vector<std::vector<int>> out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    midiReceiver().waitForEvents(1, std::chrono::milliseconds(100));
    for (const auto& e : midiReceiver().takeEvents()) {
      if (e.bytes == kMarker) return out;
      out.push_back(asMessage(e));
    }
  }
  ADD_FAILURE() << "the marker sent after the app's MIDI did not arrive within 5 s";
  return out;
}
