// The input rules, driven by sequences of raw window-system events.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofBaseApp.h"
#include "ofInput.h"

namespace {

// Turns each hook call into one string so a whole sequence of calls can be compared at once.
class RecordingApp : public ofBaseApp {
public:
  void keyPressed(int key) override { calls.push_back("key " + std::to_string(key)); }
  void mousePressed(int x, int y, int b) override { record("press", x, y, b); }
  void mouseDragged(int x, int y, int b) override { record("drag", x, y, b); }
  void mouseReleased(int x, int y, int b) override { record("release", x, y, b); }
  std::vector<std::string> calls;

private:
  // Same format for press, drag and release: name, integer x,y, then "b" and the button number.
  void record(const char* what, int x, int y, int b) {
    calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(b));
  }
};

// A key event with no modifiers; its time is never set in this file.
ofRawEvent key(int k, int action = GLFW_PRESS) {
  ofRawEvent e{ofRawEvent::Key};
  e.key = k;
  e.action = action;
  return e;
}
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
// Marks the end of one polling round; the table's key cases end with it so that keys still waiting
// are resolved.
const ofRawEvent endOfPoll{ofRawEvent::EndOfPoll};
const ofRawEvent focusLost{ofRawEvent::FocusLost};

// Each case lists raw events and the hook calls they must give in order, with nothing else
// recorded.
struct Case {
  const char* name;
  std::vector<ofRawEvent> events;
  std::vector<std::string> calls;
};

class InputNormaliser : public testing::TestWithParam<Case> {};

// One run per case, with the normaliser built by its default constructor.
TEST_P(InputNormaliser, GivesTheseHookCalls) {
  RecordingApp app;
  ofInputNormaliser input;
  for (const auto& e : GetParam().events) input.feed(e, app);
  EXPECT_EQ(app.calls, GetParam().calls);
}

// Expected button numbers show right arriving as b2 and middle as b1; left gives b0 and button 3
// gives 3.
const int L = GLFW_MOUSE_BUTTON_LEFT, R = GLFW_MOUSE_BUTTON_RIGHT, M = GLFW_MOUSE_BUTTON_MIDDLE;
const int P = GLFW_PRESS, U = GLFW_RELEASE;

// The expected lists rely on these rules: keys that type nothing give 0, a key followed by its
// character gives that character's code, key releases give no call, a release of a button that is
// not held gives nothing, losing focus releases every held button at the last position, and a key
// still pending is delivered before the next pointer event.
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
        Case{"PendingKeyEndsBeforeTheNextPointerEvent",
             {key(GLFW_KEY_SCROLL_LOCK), move(2, 2), button(L, P)}, {"key 0", "press 2,2 b0"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Only the Escape key event makes feed return true, and only once the app has seen "key 27"; F1, A
// and a typed 27 all return false.
TEST(InputNormaliserEscape, EndsTheLoopOnlyAfterTheHookHasSeen27) {
  RecordingApp app;
  ofInputNormaliser input;
  EXPECT_FALSE(input.feed(key(GLFW_KEY_F1), app));
  EXPECT_FALSE(input.feed(key(GLFW_KEY_A), app));
  EXPECT_FALSE(input.feed(typed(27), app)) << "a typed 27 is not the Escape key";
  EXPECT_TRUE(input.feed(key(GLFW_KEY_ESCAPE), app));
  EXPECT_EQ(app.calls.back(), "key 27");
}

}  // namespace
