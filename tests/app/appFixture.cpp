/*
 * Builds each case's app around the output its fixture's makeOutput gives, runs frames into an
 * off-screen target and ends the app as the loop does. The JACK server and receiver are
 * function-local statics, so the first JackAppTest makes them and later cases reuse them.
 * JackAppTest empties the receiver before and after each case, so that no case reads another's
 * MIDI.
 */
#include "appFixture.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "JackServer.h"
#include "MidiMessages.h"
#include "TestDisplay.h"
#include "ofRecorder.h"
#include "ofWindow.h"
#include "ofxMidiOut.h"

JackReceiver& midiReceiver() {
  static JackServer server;
  // The comma expression runs makeDefault once, on first use. Statics in a function are
  // initialized in the order they are defined, so this happens before the receiver below connects.
  static bool madeDefault = (server.makeDefault(), true);
  static JackReceiver receiver(server.name());
  (void)madeDefault;
  return receiver;
}

void AppTest::SetUp() { startApp(); }

void AppTest::TearDown() {
  if (app) endApp();
}

std::unique_ptr<MidiOutput> AppTest::makeOutput() {
  return std::make_unique<RecordingMidiOutput>(std::vector<std::string>{"receiver:in 0", "receiver:in 1"},
                                               delivered_);
}

void AppTest::startApp() {
  std::unique_ptr<MidiOutput> made = makeOutput();
  // Taken before the move: the pointer stays valid while the app owns the output, and endApp
  // clears it.
  output = made.get();
  if (windowless()) {
    app = std::make_unique<ofApp>(std::move(made), kTestScreenWidth, kTestScreenHeight);
  } else {
    ensureTestWindow();
    // Window-sized, so frame() draws at the same size the window would show.
    screen.allocate(ofGetWidth(), ofGetHeight());
    app = std::make_unique<ofApp>(std::move(made), 0, 0);
  }
  app->setup();
}

void AppTest::endApp() {
  app->exit();
  // Between the exit hook and destruction, as ofRunApp's way out does, so that the exit hook's
  // drawing is finished before the app goes.
  ofFinishDrawing();
  app.reset();
  output = nullptr;
}

void AppTest::frame() { ofRunFrame(*app, &screen); }

std::string AppTest::statusShown() const {
  const StatusLine& status = app->getStatusLine();
  return status.visible() ? status.text() : std::string();
}

std::unique_ptr<ofApp> makeWindowlessApp(MidiOutput*& output) {
  auto made = std::make_unique<ofxMidiOut>();
  output = made.get();
  auto app = std::make_unique<ofApp>(std::move(made), kTestScreenWidth, kTestScreenHeight);
  app->setup();
  return app;
}

void JackAppTest::SetUp() {
  midiReceiver().takeEvents();
  // Kept so that a failure reports only the late cycles of this case.
  lateCyclesAtStart_ = midiReceiver().lateCycles();
  AppTest::SetUp();
}

void JackAppTest::TearDown() {
  // Ending the app delivers everything it sent before the port goes, so the next test starts
  // with an empty receiver.
  AppTest::TearDown();
  midiReceiver().takeEvents();
  if (HasFailure()) std::fputs(midiReceiver().lateCyclesNote(lateCyclesAtStart_).c_str(), stdout);
}

std::unique_ptr<MidiOutput> JackAppTest::makeOutput() { return std::make_unique<ofxMidiOut>(); }

namespace {

std::vector<int> asMessage(const ReceivedEvent& e) {
  std::vector<int> m{e.port};
  for (unsigned char b : e.bytes) m.push_back(b);
  return m;
}

// Controller 119 on channel 16: nothing the app plays.
const std::vector<unsigned char> kMarker = {0xBF, 119, 127};

}  // namespace

std::vector<std::vector<int>> JackAppTest::takeMidi(size_t atLeast, int waitMs) {
  midiReceiver().waitForEvents(atLeast, std::chrono::milliseconds(waitMs));
  std::vector<std::vector<int>> out;
  for (const auto& e : midiReceiver().takeEvents()) out.push_back(asMessage(e));
  return out;
}

std::vector<std::vector<int>> JackAppTest::takeAllMidi() {
  output->send(midiControlChange(16, kMarker[1], kMarker[2]));
  std::vector<std::vector<int>> out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The short waits let the 5 s deadline be checked even while nothing arrives.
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
