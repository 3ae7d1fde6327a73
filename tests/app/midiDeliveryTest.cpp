// What reaches a real JACK receiver, byte for byte: each gesture shape, a port change while a
// note sounds, everything queued at the end, and the MIDI system itself missing, dying,
// restarting or hanging.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "CapturedLog.h"
#include "JackServer.h"
#include "ScopedEnvironment.h"
#include "appFixture.h"
#include "gestureCases.h"

namespace {

using PerformanceTest = DeliveryTest;
using Midi = std::vector<std::vector<int>>;  // {receiver port, status, data1, data2}

// The expected bytes are for the test window's 1366x768.
class GestureBytes : public DeliveryTest, public testing::WithParamInterface<GestureCase> {};

TEST_P(GestureBytes, ArriveOnPort1Channel1InOrder) {
  playGesture(*app, GetParam());
  EXPECT_EQ(takeAllMidi(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GestureBytes, testing::ValuesIn(kGestureCases), gestureCaseName);

TEST_F(PerformanceTest, PortChangedWhileDownEndsTheNoteOnTheOldPortFirst) {
  app->mousePressed(10, 0, 0);
  app->keyPressed(OF_KEY_F2);
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getPerformance().portIndex(), 0);
  app->mouseDragged(10, 1, 0);
  app->mouseReleased(10, 1, 0);
  EXPECT_EQ(takeAllMidi(), (Midi{{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 96, 100}, {1, 0x80, 96, 100},
                               {0, 0xE0, 0x78, 0x3F}, {0, 0xB0, 1, 0}}))
      << "the release sends nothing more";
}

TEST_F(PerformanceTest, QuittingWhileANoteSoundsEndsIt) {
  app->mousePressed(10, 0, 0);
  for (int i = 1; i <= 200; ++i) app->mouseDragged(10 + i, i, 0);
  endApp();
  const Midi midi = takeMidi(404);
  ASSERT_EQ(midi.size(), 404u) << "every queued message is delivered before the end";
  EXPECT_EQ(midi.back(), (std::vector<int>{1, 0x80, 96, 100}));
}

// The real ofApp on a JACK server of its own, which a test kills, starts again or holds still,
// as a performer's server may die, restart or hang. Its receiver owns the only two inputs.
class OwnServer : public testing::Test {
protected:
  void SetUp() override {
    server.makeDefault();
    receiver = std::make_unique<JackReceiver>(server.name());
    app = makeWindowlessApp(output);
  }
  void TearDown() override {
    server.resume();
    if (!app) return;
    app->exit();
    app.reset();
  }

  // Received MIDI since the last call, as in AppTest::takeMidi.
  Midi takeMidi(size_t atLeast) {
    receiver->waitForEvents(atLeast, std::chrono::seconds(5));
    Midi out;
    for (const auto& e : receiver->takeEvents()) out.push_back({e.port, e.bytes[0], e.bytes[1], e.bytes[2]});
    return out;
  }

  JackServer server;
  std::unique_ptr<JackReceiver> receiver;
  std::unique_ptr<ofApp> app;
  MidiOutput* output = nullptr;  // the app's
};

// A tap at the top left corner on channel 1: note 96, modulation 0 on any screen.
const Midi kTapOnPort0 = {{0, 0xE0, 0x00, 0x40}, {0, 0xB0, 1, 0}, {0, 0x90, 96, 100}, {0, 0x80, 96, 100}};

TEST_F(OwnServer, AfterTheServerRestartsF2FindsItAndTheNextNotePlaysThere) {
  app->mousePressed(0, 0, 0);
  ASSERT_EQ(takeMidi(3).size(), 3u);
  captureStderr();
  server.kill();
  receiver.reset();
  // This process may open clients of a new server only once the app's MIDI output has let go
  // of the dead one (libjack keeps one server's state per process): it then counts 0 ports.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (output->getNumOutPorts() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  app->mouseReleased(0, 0, 0);
  server.restart();
  receiver = std::make_unique<JackReceiver>(server.name());

  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), "> CURRENT OUTPUT : " + receiver->portName(1));
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), "> CHANGED OUTPUT : " + receiver->portName(0));
  app->mousePressed(0, 0, 0);
  app->mouseReleased(0, 0, 0);
  EXPECT_EQ(takeMidi(4), kTapOnPort0);
  EXPECT_EQ(capturedStderr(),
            "[ error ] ofxMidiOut: couldn't send message: the JACK server has stopped\n")
      << "the note-off of the note whose server died";
}

TEST_F(OwnServer, F2WhileTheServerHangsKeepsThePortAndSaysSo) {
  // A tap that arrives: port 1 is open before the server hangs.
  app->mousePressed(0, 0, 0);
  app->mouseReleased(0, 0, 0);
  ASSERT_EQ(takeMidi(4).size(), 4u);
  app->keyPressed(OF_KEY_F2);
  server.pause();
  // Steps to port 0. Closing port 1 then waits on the hung server: once the output has taken
  // that close up (its queries go first, so give it a moment), it cannot say how many ports
  // there are.
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getPerformance().portIndex(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), "> OUTPUT UNCHANGED : MIDI NOT RESPONDING");
  EXPECT_EQ(app->getPerformance().portIndex(), 0);
  server.resume();
  app->mousePressed(0, 0, 0);
  app->mouseReleased(0, 0, 0);
  EXPECT_EQ(takeMidi(4), kTapOnPort0) << "the port stepped to is open once the server runs again";
}

// With no MIDI system at all there is no port to show or step to: the port stays closed and
// its index as it was.
TEST_F(DeliveryTest, NoPortsAtAll) {
  endApp();
  std::optional<ScopedEnvironment> noServer;
  noServer.emplace(JackServer::noServerEnvironment());
  captureStderr();
  startApp();
  const std::string log = capturedStderr();
  EXPECT_NE(log.find("[ error ] ofxMidiOut: couldn't open port 1: "), std::string::npos) << log;
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), "> CURRENT OUTPUT : ");
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), "> CHANGED OUTPUT : ");
  EXPECT_EQ(app->getPerformance().portIndex(), 1);
  app->mousePressed(10, 10, 0);
  app->mouseReleased(10, 10, 0);
  endApp();
  noServer.reset();
  EXPECT_EQ(takeMidi(1, 200).size(), 0u);
}

}  // namespace
