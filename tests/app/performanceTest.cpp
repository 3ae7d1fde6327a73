// What the gestures play, byte for byte as the app hands them to its MIDI output, and the rule
// that every note-on gets exactly one note-off on the port and channel it went to. The real
// receiver's side is in midiDeliveryTest.cpp.
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "gestureCases.h"
#include "ofInput.h"
#include "unitAppFixture.h"

namespace {

using PerformanceTest = UnitAppTest;
using Gestures = UnitAppTest;

// Each row of kGestureCases is played on a fresh app and its bytes compared whole, so a row's
// expected list must hold every message the gesture sends, in order.
class GestureBytes : public UnitAppTest, public testing::WithParamInterface<GestureCase> {};

TEST_P(GestureBytes, GoToPort1Channel1InOrder) {
  playGesture(*app, GetParam());
  EXPECT_EQ(takeMidi(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GestureBytes, testing::ValuesIn(kGestureCases), gestureCaseName);

// A one-pixel drag up from the centre bends by +8: bytes 0x08, 0x40 make (0x40 << 7) | 0x08 = 8200
// = 8192 + 8. Taking the MIDI inside the loop keeps each button's messages apart.
TEST_F(Gestures, EveryButtonPlaysTheSame) {
  for (int button : {1, 2}) {
    app->mousePressed(683, 384, button);
    app->mouseDragged(683, 383, button);
    app->mouseReleased(683, 383, button);
    EXPECT_EQ(takeMidi(), (Midi{{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 63}, {1, 0x90, 60, 100},
                              {1, 0xE0, 0x08, 0x40}, {1, 0xB0, 1, 63}, {1, 0x80, 60, 100}}))
        << "button " << button;
  }
}

// Ten messages: press 0-2 on channel 1, F3 sends nothing, drag 3-4 on channel 2 (0xE1), release 5
// back on channel 1, then the second tap 6-9 wholly on channel 2.
TEST_F(PerformanceTest, ChannelChangedWhileDownEndsTheNoteOnItsOwnChannel) {
  app->mousePressed(10, 0, 0);
  app->keyPressed(OF_KEY_F3);
  app->keyPressed(OF_KEY_F3);
  EXPECT_EQ(app->getPerformance().channel(), 2);
  app->mouseDragged(10, 1, 0);
  app->mouseReleased(10, 1, 0);
  app->mousePressed(10, 0, 0);
  app->mouseReleased(10, 0, 0);
  const Midi midi = takeMidi();
  ASSERT_EQ(midi.size(), 10u);
  EXPECT_EQ(midi[2], (std::vector<int>{1, 0x90, 96, 100}));
  EXPECT_EQ(midi[3][1], 0xE1) << "drags follow the new channel";
  EXPECT_EQ(midi[5], (std::vector<int>{1, 0x80, 96, 100})) << "the note-off goes where the note-on went";
  EXPECT_EQ(midi[8], (std::vector<int>{1, 0x91, 96, 100}));
  EXPECT_EQ(midi[9], (std::vector<int>{1, 0x81, 96, 100}));
}

// The button-2 press at y 766 ends note 96 before note 24 starts; its release ends note 24, and
// the button-0 release that follows finds nothing sounding, so eight messages in all.
TEST_F(PerformanceTest, SecondPressEndsTheFirstNoteAndOnlyTheSoundingNoteIsReleased) {
  app->mousePressed(10, 0, 0);
  app->mousePressed(10, 766, 2);
  app->mouseReleased(10, 766, 2);
  app->mouseReleased(10, 766, 0);
  EXPECT_EQ(takeMidi(), (Midi{{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 96, 100}, {1, 0x80, 96, 100},
                            {1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 24, 100}, {1, 0x80, 24, 100}}));
}

// The two messages are the drag's bend and modulation; a release without a sounding note adds
// none.
TEST_F(PerformanceTest, ReleaseWithoutASoundingNoteSendsNothing) {
  app->mouseReleased(0, 0, 0);
  app->mouseDragged(5, 5, 0);
  EXPECT_EQ(takeMidi().size(), 2u) << "a drag still plays, a lone release does not";
}

// Random performances through the real input rules: whatever the performer does, each note-on
// the app sends is matched by exactly one note-off on the same port and channel, the last one
// at the latest when the app ends.
TEST_F(PerformanceTest, RandomPerformancesLeaveNoNoteHanging) {
  // MIDICANVAS_TEST_SEED replays a failed run.
  const char* given = std::getenv("MIDICANVAS_TEST_SEED");
  // A seed that is not a number makes std::stoul throw, ending the test before any run.
  const unsigned int seed = given ? static_cast<unsigned int>(std::stoul(given)) : std::random_device{}();
  SCOPED_TRACE("MIDICANVAS_TEST_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  // A number from 0 to n-1 by the remainder of the generator's output.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int buttons[] = {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE};

  // An app is started only when none runs, as after the previous run's endApp.
  for (int run = 0; run < 12; ++run) {
    if (!app) startApp();
    // A fresh normaliser per run, so no held button or key carries into the next run.
    ofInputNormaliser input;
    std::ostringstream trace;
    for (int step = 0; step < 60; ++step) {
      ofRawEvent e{ofRawEvent::EndOfPoll};
      // Of the eight choices, two press, one releases, two move, one presses F2 or F3, one loses
      // focus and one runs a frame and feeds the EndOfPoll left in e, so presses come twice as
      // often as releases.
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
      // The trace keeps each step's type, button and key but not the cursor position.
      trace << e.type << ":" << e.button << e.key << " ";
      input.feed(e, *app);
    }
    endApp();
    // Example: status 0x91 note 96 on port 1 gives kind 0x90 and key (1, 1, 96), so a note counts
    // per port and channel.
    std::map<std::tuple<int, int, int>, int> sounding;  // (port, channel, note) -> note-ons open
    for (const auto& m : takeMidi()) {
      const int kind = m[1] & 0xF0;
      const auto key = std::make_tuple(m[0], m[1] & 0x0F, m[2]);
      if (kind == 0x90) ++sounding[key];
      if (kind == 0x80) {
        // A note-off with no open note-on ends the test at once, with the run and its trace.
        ASSERT_GT(sounding[key], 0) << "note-off without its note-on, run " << run << ": " << trace.str();
        --sounding[key];
      }
    }
    // Any count left above zero is a note-on that never got its note-off.
    for (const auto& [key, open] : sounding)
      ASSERT_EQ(open, 0) << "note " << std::get<2>(key) << " left sounding, run " << run << ": " << trace.str();
  }
}

}  // namespace
