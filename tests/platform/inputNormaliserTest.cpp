// The input rules, driven by sequences of raw window-system events.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofBaseApp.h"
#include "ofInput.h"

namespace {

// Records each hook call as one string, so a case compares every call, in order, against its
// expected list.
class RecordingApp : public ofBaseApp {
public:
  void keyPressed(int key) override { calls.push_back("key " + std::to_string(key)); }
  void mousePressed(int x, int y, int b) override { record("press", x, y, b); }
  void mouseDragged(int x, int y, int b) override { record("drag", x, y, b); }
  void mouseReleased(int x, int y, int b) override { record("release", x, y, b); }
  std::vector<std::string> calls;

private:
  // A call reads like "press 10,20 b0": the hook's name, its integer position and its button
  // number.
  void record(const char* what, int x, int y, int b) {
    calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(b));
  }
};

// Builds a raw key event; mods defaults to 0, and the time stays unset unless the event is wrapped
// in at().
ofRawEvent key(int k, int action = GLFW_PRESS, int mods = 0) {
  ofRawEvent e{ofRawEvent::Key};
  e.key = k;
  e.action = action;
  e.mods = mods;
  return e;
}
// A character event; the table shows it supplies the code for a key waiting just before it.
ofRawEvent typed(unsigned int c) {
  ofRawEvent e{ofRawEvent::Char};
  e.codepoint = c;
  return e;
}
ofRawEvent button(int b, int action) {
  ofRawEvent e{ofRawEvent::MouseButton};
  e.button = b;
  e.action = action;
  return e;
}
ofRawEvent move(double x, double y) {
  ofRawEvent e{ofRawEvent::CursorPos};
  e.x = x;
  e.y = y;
  return e;
}
// Takes e by value and returns a copy with its time set, since the character wait is measured from
// these times.
ofRawEvent at(double seconds, ofRawEvent e) {
  e.time = seconds;
  return e;
}
// Ends a round of polling; in the table, a key whose wait has run out is delivered as 0 at the
// first of these at or after its deadline.
const ofRawEvent endOfPoll{ofRawEvent::EndOfPoll};
const ofRawEvent focusLost{ofRawEvent::FocusLost};
// Keys pressed at time 0 stop waiting for their characters at the end of this round.
const double W = ofInputNormaliser::kCharacterWait;
// At exactly W after a key pressed at 0, so a character at W - 0.001 still belongs to its key and
// one at W + 0.02 does not.
const ofRawEvent endOfPollAfterTheWait = at(W, endOfPoll);

// With an input method server characters may come in a later round than their keys; without
// one they come in the key's own round. Most sequences must give the same calls either way.
enum class InputMethod { EitherWay, Server, NoServer };

// inputMethod limits a case to runs with a server or without one; EitherWay runs it both ways and
// expects the same calls.
struct Case {
  const char* name;
  std::vector<ofRawEvent> events;
  std::vector<std::string> calls;
  InputMethod inputMethod = InputMethod::EitherWay;
};

class InputNormaliser : public testing::TestWithParam<Case> {};

// Each case runs with a new app and a new normaliser for each setting, so no state is carried from
// one run to the next.
TEST_P(InputNormaliser, GivesTheseHookCalls) {
  for (const bool server : {false, true}) {
    // A Server case skips the run without a server, and a NoServer case skips the run with one.
    if (GetParam().inputMethod == (server ? InputMethod::NoServer : InputMethod::Server)) continue;
    RecordingApp app;
    ofInputNormaliser input(server);
    for (const auto& e : GetParam().events) input.feed(e, app);
    EXPECT_EQ(app.calls, GetParam().calls) << (server ? "with" : "without") << " an input method server";
  }
}

// The table shows GLFW's right button arriving as b2 and its middle button as b1, while left is b0
// and button 3 stays 3.
const int L = GLFW_MOUSE_BUTTON_LEFT, R = GLFW_MOUSE_BUTTON_RIGHT, M = GLFW_MOUSE_BUTTON_MIDDLE;
const int P = GLFW_PRESS, U = GLFW_RELEASE;

// Special keys get fixed codes (Backspace 8, both Enters 13, Delete 127, F1 57344) and keys that
// type nothing give 0; a modifier gives a generic code and then a side code, so five modifier
// events give eight calls and a release gives none; moves are compared at whole pixels, so (1.4,
// 1.2) after (1, 1) is no drag.
INSTANTIATE_TEST_SUITE_P(
    Table, InputNormaliser,
    testing::Values(
        Case{"SpecialKeys",
             {key(GLFW_KEY_BACKSPACE), key(GLFW_KEY_TAB), key(GLFW_KEY_ENTER), key(GLFW_KEY_KP_ENTER),
              key(GLFW_KEY_DELETE), key(GLFW_KEY_F1), key(GLFW_KEY_F4), key(GLFW_KEY_F12), key(GLFW_KEY_LEFT),
              key(GLFW_KEY_DOWN), key(GLFW_KEY_INSERT), endOfPoll},
             {"key 8", "key 9", "key 13", "key 13", "key 127", "key 57344", "key 57347", "key 57355", "key 57356",
              "key 57359", "key 57364"}},
        Case{"TypedCharactersAndKeysThatTypeNothing",
             {key(GLFW_KEY_A), typed('a'), key(GLFW_KEY_1), typed('!'), key(GLFW_KEY_CAPS_LOCK), endOfPoll,
              key(GLFW_KEY_PRINT_SCREEN), key(GLFW_KEY_B), typed('b'), key(GLFW_KEY_MENU), endOfPoll},
             {"key 97", "key 33", "key 0", "key 0", "key 98", "key 0"}},
        // The keypad gives its own characters whatever Num Lock says, and the character event
        // that may follow is not a second key.
        Case{"KeypadDigitsAndOperators",
             {key(GLFW_KEY_KP_1), typed('1'), key(GLFW_KEY_KP_4), key(GLFW_KEY_KP_ADD), typed('+'),
              key(GLFW_KEY_KP_DECIMAL), endOfPoll},
             {"key 49", "key 52", "key 43", "key 46"}},
        Case{"ModifiersGiveGenericThenSideCode",
             {key(GLFW_KEY_LEFT_SHIFT), key(GLFW_KEY_RIGHT_CONTROL), key(GLFW_KEY_LEFT_ALT), key(GLFW_KEY_RIGHT_SUPER),
              key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE)},
             {"key 1", "key 3680", "key 2", "key 3683", "key 4", "key 3684", "key 16", "key 3687"}},
        Case{"RepeatsAreCallsAndReleasesAreNot",
             {key(GLFW_KEY_2), typed('2'), key(GLFW_KEY_2, GLFW_REPEAT), typed('2'), key(GLFW_KEY_2, GLFW_RELEASE),
              key(GLFW_KEY_BACKSPACE, GLFW_REPEAT), endOfPoll},
             {"key 50", "key 50", "key 8"}},
        Case{"PressAndReleaseAtLastPositionWithButtonNumbers",
             {move(10.0, 20.0), button(L, P), button(L, U), button(R, P), button(R, U), button(M, P), button(M, U),
              button(3, P), button(3, U)},
             {"press 10,20 b0", "release 10,20 b0", "press 10,20 b2", "release 10,20 b2", "press 10,20 b1",
              "release 10,20 b1", "press 10,20 b3", "release 10,20 b3"}},
        Case{"DragsCarryTheButtonOfTheLatestPress",
             {move(5, 5), button(L, P), move(6, 5), button(R, P), move(7, 5), button(R, U), move(8, 5), move(9, 5),
              button(L, U), move(10, 5)},
             {"press 5,5 b0", "drag 6,5 b0", "press 6,5 b2", "drag 7,5 b2", "release 7,5 b2", "release 9,5 b0"}},
        Case{"OnlyRealChangesOfPositionIncludingOutsideTheWindow",
             {move(1, 1), button(L, P), move(1.4, 1.2), move(1, 1), move(-3, -7), move(-3, -7), move(2000, 4)},
             {"press 1,1 b0", "drag -3,-7 b0", "drag 2000,4 b0"}},
        Case{"FocusLossReleasesEveryHeldButton",
             {move(3, 4), button(L, P), button(M, P), focusLost, move(5, 5), button(L, U)},
             {"press 3,4 b0", "press 3,4 b1", "release 3,4 b0", "release 3,4 b1"}},
        Case{"ReleaseOfAButtonNotHeldIsIgnored", {move(3, 4), button(L, U), move(4, 4)}, {}},
        // Control or Alt alone types nothing; both together are AltGr on Windows.
        Case{"ControlOrAltWithAKeyTypesNothing",
             {key(GLFW_KEY_A, P, GLFW_MOD_CONTROL), at(0.01, key(GLFW_KEY_B)), at(0.02, typed('b')),
              at(0.03, key(GLFW_KEY_X, P, GLFW_MOD_ALT)), at(0.04, key(GLFW_KEY_E, P, GLFW_MOD_CONTROL | GLFW_MOD_ALT)),
              at(0.04, typed(0x20AC)), at(0.05, endOfPoll)},
             {"key 0", "key 98", "key 0", "key 8364"}},
        Case{"KeysThatTypeNothingNeedNoWait",
             {key(GLFW_KEY_SCROLL_LOCK), move(2, 2), button(L, P), key(GLFW_KEY_PAUSE), key(GLFW_KEY_F13)},
             {"key 0", "press 2,2 b0", "key 0", "key 0"}},
        // An input method hands the character back in a later round, after the key's release.
        Case{"CharacterInALaterRound",
             {key(GLFW_KEY_A), at(0.001, endOfPoll), at(0.010, key(GLFW_KEY_A, U)), at(0.011, endOfPoll),
              at(0.040, typed('a')), at(0.041, endOfPoll)},
             {"key 97"},
             InputMethod::Server},
        Case{"CharacterJustBeforeTheEndOfTheWait",
             {key(GLFW_KEY_2), at(W - 0.001, typed('2')), endOfPollAfterTheWait}, {"key 50"}},
        Case{"ShiftThenACapitalInALaterRound",
             {key(GLFW_KEY_LEFT_SHIFT), at(0.005, key(GLFW_KEY_B)), at(0.006, endOfPoll),
              at(0.020, key(GLFW_KEY_LEFT_SHIFT, U)), at(0.030, key(GLFW_KEY_B, U)), at(0.060, typed('B')),
              at(0.061, endOfPoll)},
             {"key 1", "key 3680", "key 66"},
             InputMethod::Server},
        Case{"TwoKeysBeforeTheirCharacters",
             {key(GLFW_KEY_A), at(0.008, key(GLFW_KEY_B)), at(0.009, endOfPoll), at(0.015, typed('a')),
              at(0.020, typed('b')), at(0.021, endOfPoll)},
             {"key 97", "key 98"},
             InputMethod::Server},
        // A dead key or the start of a compose sequence: the input method swallows it.
        Case{"KeyWhoseCharacterNeverComesGives0AtTheEndOfTheWait",
             {key(GLFW_KEY_APOSTROPHE), at(W - 0.001, endOfPoll), at(W - 0.001, button(L, P)), endOfPollAfterTheWait,
              at(0.3, key(GLFW_KEY_E)), at(0.31, typed(0xE9)), at(0.31, endOfPoll)},
             {"press 0,0 b0", "key 0", "key 233"},
             InputMethod::Server},
        Case{"CharacterAfterTheWaitIsNoKey",
             {key(GLFW_KEY_A), endOfPollAfterTheWait, at(W + 0.02, typed('a')), at(W + 0.02, endOfPoll)}, {"key 0"}},
        Case{"KeysWithKnownCodesWaitBehindAKeyAwaitingItsCharacter",
             {key(GLFW_KEY_A), at(0.005, key(GLFW_KEY_F1)), at(0.006, key(GLFW_KEY_LEFT_SHIFT)),
              at(0.007, key(GLFW_KEY_CAPS_LOCK)), at(0.008, endOfPoll), at(0.020, typed('a')), at(0.020, endOfPoll)},
             {"key 97", "key 57344", "key 1", "key 3680", "key 0"},
             InputMethod::Server},
        Case{"KeypadCharactersComingLateAreNoKeys",
             {key(GLFW_KEY_KP_2), at(0.005, key(GLFW_KEY_A)), at(0.010, typed('2')), at(0.012, typed('a')),
              at(0.012, endOfPoll)},
             {"key 50", "key 97"},
             InputMethod::Server},
        Case{"KeypadKeyThatTypesNothingWithNumLockOff",
             {key(GLFW_KEY_KP_2), at(0.005, key(GLFW_KEY_A)), at(0.012, typed('a')), at(0.012, endOfPoll)},
             {"key 50", "key 97"}},
        Case{"RepeatsOfAHeldDigitWithLateCharacters",
             {key(GLFW_KEY_2), at(0.001, endOfPoll), at(0.006, typed('2')), at(0.660, key(GLFW_KEY_2, GLFW_REPEAT)),
              at(0.661, endOfPoll), at(0.670, typed('2')), at(0.700, key(GLFW_KEY_2, GLFW_REPEAT)),
              at(0.710, key(GLFW_KEY_2, U)), at(0.712, typed('2')), at(0.712, endOfPoll)},
             {"key 50", "key 50", "key 50"},
             InputMethod::Server},
        // Without a server a dead key or compose sequence is settled within each key's round,
        // however soon the next key follows.
        Case{"DeadKeyThenALetterWithoutAServer",
             {key(GLFW_KEY_APOSTROPHE), at(0.001, endOfPoll), at(0.020, key(GLFW_KEY_E)), at(0.020, typed(0xE9)),
              at(0.021, endOfPoll)},
             {"key 0", "key 233"},
             InputMethod::NoServer},
        // A gesture's MIDI must not lag by a key's wait.
        Case{"PointerEventsDoNotWaitForAKeysCharacter",
             {move(2, 2), button(L, P), key(GLFW_KEY_3), at(0.002, move(3, 2)), at(0.003, button(L, U)),
              at(0.010, typed('3')), at(0.010, endOfPoll)},
             {"press 2,2 b0", "drag 3,2 b0", "release 3,2 b0", "key 51"},
             InputMethod::Server}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// feed returns true only for the Escape key event, after keyPressed(27) has been called; a typed
// 27 does not count.
TEST(InputNormaliserEscape, EndsTheLoopOnlyAfterTheHookHasSeen27) {
  RecordingApp app;
  ofInputNormaliser input;
  EXPECT_FALSE(input.feed(key(GLFW_KEY_F1), app));
  EXPECT_FALSE(input.feed(key(GLFW_KEY_A), app));
  EXPECT_FALSE(input.feed(typed(27), app)) << "a typed 27 is not the Escape key";
  EXPECT_TRUE(input.feed(key(GLFW_KEY_ESCAPE), app));
  EXPECT_EQ(app.calls.back(), "key 27");
}

// With a server, Escape waits behind A, so the feed that delivers the character for A is the one
// that delivers 27 and returns true.
TEST(InputNormaliserEscape, BehindAKeyAwaitingItsCharacterEndsTheLoopOnceDelivered) {
  RecordingApp app;
  ofInputNormaliser input(true);
  EXPECT_FALSE(input.feed(key(GLFW_KEY_A), app));
  EXPECT_FALSE(input.feed(at(0.005, key(GLFW_KEY_ESCAPE)), app));
  EXPECT_FALSE(input.feed(at(0.006, endOfPoll), app));
  EXPECT_TRUE(input.feed(at(0.010, typed('a')), app));
  EXPECT_EQ(app.calls, (std::vector<std::string>{"key 97", "key 27"}));
}

// The event thread sleeps until the oldest waiting key's deadline and no longer than that.
TEST(InputNormaliserDeadline, IsTheOldestWaitingKeysAndNoneOnceEveryKeyIsDelivered) {
  // A server is on, so letter keys wait for their characters and set a deadline.
  RecordingApp app;
  ofInputNormaliser input(true);
  EXPECT_EQ(input.deadline(), ofInputNormaliser::kNoDeadline);
  // F2 has a known code (57345) and is delivered at once, so there is still no deadline.
  input.feed(at(1.0, key(GLFW_KEY_F2)), app);
  EXPECT_EQ(input.deadline(), ofInputNormaliser::kNoDeadline) << "a key with a known code does not wait";
  input.feed(at(1.0, key(GLFW_KEY_A)), app);
  input.feed(at(1.02, key(GLFW_KEY_B)), app);
  // A at 1.0 and B at 1.02 are both waiting; the deadline is the older one's, 1.0 + W.
  EXPECT_DOUBLE_EQ(input.deadline(), 1.0 + W);
  input.feed(at(1.03, typed('a')), app);
  // The character settles A as 97, so B's deadline, 1.02 + W, is the next.
  EXPECT_DOUBLE_EQ(input.deadline(), 1.02 + W);
  input.feed(at(1.02 + W, endOfPoll), app);
  // At B's deadline B is delivered as 0 and nothing is left waiting.
  EXPECT_EQ(input.deadline(), ofInputNormaliser::kNoDeadline);
  input.feed(at(2.0, key(GLFW_KEY_KP_1)), app);
  // KP_1 has its code 49 from the key itself, but it still waits so that the '1' which follows is
  // dropped and not taken as a second key.
  EXPECT_DOUBLE_EQ(input.deadline(), 2.0 + W) << "a keypad key waits for its character to drop it";
  input.feed(at(2.0, typed('1')), app);
  EXPECT_EQ(input.deadline(), ofInputNormaliser::kNoDeadline);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"key 57345", "key 97", "key 0", "key 49"}));
}

}  // namespace
