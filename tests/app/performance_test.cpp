// What the gestures play, byte for byte at a real JACK receiver, and the rule that every
// note-on gets exactly one note-off on the port and channel it went to.
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "CapturedLog.h"
#include "JackServer.h"
#include "app_fixture.h"
#include "ofInput.h"

namespace {

using Performance = AppTest;
using Midi = std::vector<std::vector<int>>;  // {receiver port, status, data1, data2}

// The expected bytes below are for the test window's 1366x768.
using Gestures = AppTest;

struct GestureCase {
  const char* name;
  int pressX, pressY;
  std::vector<std::pair<int, int>> drags;
  Midi expected;
};

class GestureBytes : public Gestures, public testing::WithParamInterface<GestureCase> {};

TEST_P(GestureBytes, ArriveOnPort1Channel1InOrder) {
  const auto& c = GetParam();
  app->mousePressed(c.pressX, c.pressY, 0);
  for (const auto& [x, y] : c.drags) app->mouseDragged(x, y, 0);
  app->mouseReleased(0, 0, 0);
  EXPECT_EQ(takeAllMidi(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GestureBytes,
    testing::Values(
        GestureCase{"MiddleOfTheScreen", 683, 384, {{700, 284}},
                    {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 63}, {1, 0x90, 60, 100},
                     {1, 0xE0, 0x20, 0x46}, {1, 0xB0, 1, 65}, {1, 0x80, 60, 100}}},
        GestureCase{"TopLeftDraggedDown", 0, 0, {{0, 1}, {0, 767}},
                    {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 96, 100},
                     {1, 0xE0, 0x78, 0x3F}, {1, 0xB0, 1, 0},    // 8192 - 8
                     {1, 0xE0, 0x08, 0x10}, {1, 0xB0, 1, 0},    // 8192 - 6136
                     {1, 0x80, 96, 100}}},
        GestureCase{"BottomRightDraggedFarUpAndOut", 1365, 767, {{1365, 0}, {2000, -3000}},
                    {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 126}, {1, 0x90, 24, 100},
                     {1, 0xE0, 0x78, 0x6F}, {1, 0xB0, 1, 126},  // 767 px up: 8192 + 6136
                     {1, 0xE0, 0x7F, 0x7F}, {1, 0xB0, 1, 127},
                     {1, 0x80, 24, 100}}},
        GestureCase{"BeyondMinus1024PixelsTheBendStaysAtZero", 400, 0, {{400, 1024}, {-10, 1500}},
                    {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 37}, {1, 0x90, 96, 100},
                     {1, 0xE0, 0x00, 0x00}, {1, 0xB0, 1, 37},
                     {1, 0xE0, 0x00, 0x00}, {1, 0xB0, 1, 0},
                     {1, 0x80, 96, 100}}},
        GestureCase{"NoteStaysAtThePressHeightWhileDragging", 100, 100, {{100, 700}},
                    {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 9}, {1, 0x90, 86, 100},
                     {1, 0xE0, 0x40, 0x1A}, {1, 0xB0, 1, 9}, {1, 0x80, 86, 100}}}),  // 8192 - 4800
    [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

TEST_F(Gestures, EveryButtonPlaysTheSame) {
  for (int button : {1, 2}) {
    app->mousePressed(683, 384, button);
    app->mouseDragged(683, 383, button);
    app->mouseReleased(683, 383, button);
    EXPECT_EQ(takeAllMidi(), (Midi{{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 63}, {1, 0x90, 60, 100},
                                 {1, 0xE0, 0x08, 0x40}, {1, 0xB0, 1, 63}, {1, 0x80, 60, 100}}))
        << "button " << button;
  }
}

TEST_F(Performance, ChannelChangedWhileDownEndsTheNoteOnItsOwnChannel) {
  app->mousePressed(10, 0, 0);
  app->keyPressed(OF_KEY_F3);
  app->keyPressed(OF_KEY_F3);
  EXPECT_EQ(app->channel, 2);
  app->mouseDragged(10, 1, 0);
  app->mouseReleased(10, 1, 0);
  app->mousePressed(10, 0, 0);
  app->mouseReleased(10, 0, 0);
  const Midi midi = takeAllMidi();
  ASSERT_EQ(midi.size(), 10u);
  EXPECT_EQ(midi[2], (std::vector<int>{1, 0x90, 96, 100}));
  EXPECT_EQ(midi[3][1], 0xE1) << "drags follow the new channel";
  EXPECT_EQ(midi[5], (std::vector<int>{1, 0x80, 96, 100})) << "the note-off goes where the note-on went";
  EXPECT_EQ(midi[8], (std::vector<int>{1, 0x91, 96, 100}));
  EXPECT_EQ(midi[9], (std::vector<int>{1, 0x81, 96, 100}));
}

TEST_F(Performance, PortChangedWhileDownEndsTheNoteOnTheOldPortFirst) {
  app->mousePressed(10, 0, 0);
  app->keyPressed(OF_KEY_F2);
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->portIndex, 0);
  app->mouseDragged(10, 1, 0);
  app->mouseReleased(10, 1, 0);
  EXPECT_EQ(takeAllMidi(), (Midi{{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 96, 100}, {1, 0x80, 96, 100},
                               {0, 0xE0, 0x78, 0x3F}, {0, 0xB0, 1, 0}}))
      << "the release sends nothing more";
}

TEST_F(Performance, SecondPressEndsTheFirstNoteAndOnlyTheSoundingNoteIsReleased) {
  app->mousePressed(10, 0, 0);
  app->mousePressed(10, 766, 2);
  app->mouseReleased(10, 766, 2);
  app->mouseReleased(10, 766, 0);
  EXPECT_EQ(takeAllMidi(), (Midi{{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 96, 100}, {1, 0x80, 96, 100},
                               {1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 24, 100}, {1, 0x80, 24, 100}}));
}

TEST_F(Performance, QuittingWhileANoteSoundsEndsIt) {
  app->mousePressed(10, 0, 0);
  for (int i = 1; i <= 200; ++i) app->mouseDragged(10 + i, i, 0);
  endApp();
  const Midi midi = takeMidi(404);
  ASSERT_EQ(midi.size(), 404u) << "every queued message is delivered before the end";
  EXPECT_EQ(midi.back(), (std::vector<int>{1, 0x80, 96, 100}));
}

TEST_F(Performance, ReleaseWithoutASoundingNoteSendsNothing) {
  app->mouseReleased(0, 0, 0);
  app->mouseDragged(5, 5, 0);
  EXPECT_EQ(takeAllMidi().size(), 2u) << "a drag still plays, a lone release does not";
}

// Random performances through the real input rules: whatever the performer does, each note-on
// at the receiver is matched by exactly one note-off on the same port and channel.
TEST_F(Performance, RandomPerformancesLeaveNoNoteHanging) {
  // MIDICANVAS_TEST_SEED replays a failed run.
  const char* given = std::getenv("MIDICANVAS_TEST_SEED");
  const unsigned int seed = given ? static_cast<unsigned int>(std::stoul(given)) : std::random_device{}();
  SCOPED_TRACE("MIDICANVAS_TEST_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int buttons[] = {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE};

  for (int run = 0; run < 12; ++run) {
    if (!app) {
      app = std::make_unique<ofApp>();
      app->setup();
    }
    ofInputNormaliser input;
    std::ostringstream trace;
    for (int step = 0; step < 60; ++step) {
      ofRawEvent e{ofRawEvent::EndOfPoll};
      switch (pick(8)) {
        case 0:
        case 1:
          e = ofRawEvent{ofRawEvent::MouseButton};
          e.button = buttons[pick(3)];
          e.action = GLFW_PRESS;
          break;
        case 2:
          e = ofRawEvent{ofRawEvent::MouseButton};
          e.button = buttons[pick(3)];
          e.action = GLFW_RELEASE;
          break;
        case 3:
        case 4:
          e = ofRawEvent{ofRawEvent::CursorPos};
          e.x = pick(kTestScreenWidth);
          e.y = pick(kTestScreenHeight);
          break;
        case 5:
          e = ofRawEvent{ofRawEvent::Key};
          e.key = pick(2) ? GLFW_KEY_F2 : GLFW_KEY_F3;
          e.action = GLFW_PRESS;
          break;
        case 6: e = ofRawEvent{ofRawEvent::FocusLost}; break;
        case 7: app->update(); break;
      }
      trace << e.type << ":" << e.button << e.key << " ";
      input.feed(e, *app);
    }
    endApp();
    // Everything was handed to JACK before the app was gone; a slow machine may take a few
    // periods to bring the last of it to the receiver.
    std::map<std::tuple<int, int, int>, int> sounding;  // (port, channel, note) -> note-ons open
    auto stillSounding = [&] {
      for (const auto& [key, open] : sounding)
        if (open != 0) return true;
      return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    do {
      midiReceiver().waitForEvents(1u << 30, std::chrono::milliseconds(50));
      for (const auto& m : takeMidi(0, 0)) {
        const int kind = m[1] & 0xF0;
        const auto key = std::make_tuple(m[0], m[1] & 0x0F, m[2]);
        if (kind == 0x90) ++sounding[key];
        if (kind == 0x80) {
          ASSERT_GT(sounding[key], 0) << "note-off without its note-on, run " << run << ": " << trace.str();
          --sounding[key];
        }
      }
    } while (stillSounding() && std::chrono::steady_clock::now() < deadline);
    for (const auto& [key, open] : sounding)
      ASSERT_EQ(open, 0) << "note " << std::get<2>(key) << " left sounding, run " << run << ": " << trace.str();
  }
}

// The real ofApp on a JACK server of its own, which a test kills, starts again or holds still,
// as a performer's server may die, restart or hang. Its receiver owns the only two inputs.
class OwnServer : public testing::Test {
protected:
  void SetUp() override {
    ensureTestWindow();
    server.makeDefault();
    receiver = std::make_unique<JackReceiver>(server.name());
    app = std::make_unique<ofApp>();
    app->setup();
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
};

// A tap at the top left corner on channel 1: note 96, modulation 0 on any screen.
const Midi kTapOnPort0 = {{0, 0xE0, 0x00, 0x40}, {0, 0xB0, 1, 0}, {0, 0x90, 96, 100}, {0, 0x80, 96, 100}};

TEST_F(OwnServer, AfterTheServerRestartsF2FindsItAndTheNextNotePlaysThere) {
  app->mousePressed(0, 0, 0);
  ASSERT_EQ(takeMidi(3).size(), 3u);
  testing::internal::CaptureStderr();
  server.kill();
  receiver.reset();
  // This process may open clients of a new server only once the app's MIDI output has let go
  // of the dead one (libjack keeps one server's state per process): it then counts 0 ports.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (app->midiOut.getNumOutPorts() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  app->mouseReleased(0, 0, 0);
  server.restart();
  receiver = std::make_unique<JackReceiver>(server.name());

  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->statusText, "> CURRENT OUTPUT : " + receiver->portName(1));
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->statusText, "> CHANGED OUTPUT : " + receiver->portName(0));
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
  EXPECT_EQ(app->portIndex, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->statusText, "> OUTPUT UNCHANGED : MIDI NOT RESPONDING");
  EXPECT_EQ(app->portIndex, 0);
  server.resume();
  app->mousePressed(0, 0, 0);
  app->mouseReleased(0, 0, 0);
  EXPECT_EQ(takeMidi(4), kTapOnPort0) << "the port stepped to is open once the server runs again";
}

}  // namespace
