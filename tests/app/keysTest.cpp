// The key commands through the real key hook: texts, widths, the selection modes, stepping.
#include <ostream>

#include "CapturedLog.h"
#include "unitAppFixture.h"

namespace {

// The full text F1 shows, compared whole, newlines and all.
const char* const kHelp =
    "ESC EXIT APP\nF1  HELP\nF2  SELECT MIDI OUTPUT\nF3  SELECT MIDI CHANNEL\nF4  SELECT OUTPUT TYPE\n\n"
    "NUMPAD 1-4  CHANGE STROKE SIZE";

struct KeyStep {
  int key;             // or kExpire: let the status text run out
  std::string status;  // the text shown afterwards
  SelectMode mode;
  int width, channel, port;
};
// No key code in the tables is negative, so -1 can mark a step that presses nothing and lets the
// status text run out.
constexpr int kExpire = -1;
constexpr SelectMode None = SelectMode::None, Port = SelectMode::Port, Channel = SelectMode::Channel;
constexpr int F1 = OF_KEY_F1, F2 = OF_KEY_F2, F3 = OF_KEY_F3, F4 = OF_KEY_F4;

struct KeyCase {
  const char* name;
  std::vector<KeyStep> steps;
};

class KeyCommands : public UnitAppTest, public testing::WithParamInterface<KeyCase> {
protected:
  // Both port names come from kPortNames, and the tables write them as @0 and @1.
  std::string port(int i) { return kPortNames[static_cast<size_t>(i)]; }
};

TEST_P(KeyCommands, GiveTheseTextsAndStates) {
  const std::string in0 = port(0), in1 = port(1);
  int n = 0;
  // Taken by value, so the tag replacement below edits a copy and the parameter stays as written.
  for (auto step : GetParam().steps) {
    ++n;
    if (step.key == kExpire) {
      // Every shown text starts with 200 frames left, so 201 updates outlast any of them.
      for (int i = 0; i < 201; ++i) app->update();
      ASSERT_FALSE(app->getStatusLine().visible());
    } else {
      app->keyPressed(step.key);
      ASSERT_TRUE(app->getStatusLine().visible());
      ASSERT_EQ(app->getStatusLine().framesLeft(), 200) << "each text restarts the count";
    }
    // Port names are only known at run time: "@0" and "@1" stand for them.
    for (const auto& [tag, name] : {std::pair{"@0", in0}, std::pair{"@1", in1}}) {
      // Only the first occurrence is replaced, and 2 is the tag's length: "> CURRENT OUTPUT : @1"
      // becomes the text with port 1's name.
      const auto at = step.status.find(tag);
      if (at != std::string::npos) {
        step.status.replace(at, 2, name);
      }
    }
    // After an expiry nothing is shown, so only the states are checked, not the text.
    if (step.key != kExpire) {
      EXPECT_EQ(app->getStatusLine().text(), step.status) << "step " << n;
    }
    // Compared as ints so a failure prints the mode's number.
    EXPECT_EQ(static_cast<int>(app->getSelectMode()), static_cast<int>(step.mode)) << "step " << n;
    EXPECT_EQ(app->getStrokeWidth(), step.width) << "step " << n;
    EXPECT_EQ(app->getPerformance().channel(), step.channel) << "step " << n;
    EXPECT_EQ(app->getPerformance().portIndex(), step.port) << "step " << n;
  }
}

// Each case starts from a fresh app with no mode, width 3, channel 1 and port 1. The first F2 or
// F3 only shows the current value and enters its mode, and further presses of the same key step
// it, the port wrapping from 1 to 0 and back. Switching between F2 and F3 only shows. Expiry and
// the digit keys end the mode, while F1, F4 and Backspace keep it.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyCommands,
    testing::Values(
        KeyCase{"EachCommandsText",
                {{8, "> CANVAS CLEARED", None, 3, 1, 1},
                 {'2', "> STROKE WIDTH : 6", None, 6, 1, 1},
                 {'4', "> STROKE WIDTH : 12", None, 12, 1, 1},
                 {'4', "> STROKE WIDTH : 12", None, 12, 1, 1},
                 {'3', "> STROKE WIDTH : 9", None, 9, 1, 1},
                 {'1', "> STROKE WIDTH : 3", None, 3, 1, 1},
                 {F1, kHelp, None, 3, 1, 1},
                 {F4, "> OUTPUT TYPE : NOTE BEND MOD", None, 3, 1, 1}}},
        KeyCase{"PortShownFirstThenStepsAndWraps",
                {{F2, "> CURRENT OUTPUT : @1", Port, 3, 1, 1},
                 {F2, "> CHANGED OUTPUT : @0", Port, 3, 1, 0},
                 {F2, "> CHANGED OUTPUT : @1", Port, 3, 1, 1},
                 {F2, "> CHANGED OUTPUT : @0", Port, 3, 1, 0}}},
        KeyCase{"ChannelShownFirstThenSteps",
                {{F3, "> MIDI CHANNEL : 1", Channel, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 2", Channel, 3, 2, 1},
                 {F3, "> MIDI CHANNEL : 3", Channel, 3, 3, 1}}},
        KeyCase{"InterleavedSelectionsOnlyShow",
                {{F2, "> CURRENT OUTPUT : @1", Port, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", Channel, 3, 1, 1},
                 {F2, "> CURRENT OUTPUT : @1", Port, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", Channel, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 2", Channel, 3, 2, 1}}},
        KeyCase{"ExpiryEndsTheMode",
                {{F3, "> MIDI CHANNEL : 1", Channel, 3, 1, 1},
                 {kExpire, "", None, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", Channel, 3, 1, 1},
                 {F2, "> CURRENT OUTPUT : @1", Port, 3, 1, 1},
                 {kExpire, "", None, 3, 1, 1},
                 {F2, "> CURRENT OUTPUT : @1", Port, 3, 1, 1}}},
        KeyCase{"HelpTypeAndClearKeepTheMode",
                {{F2, "> CURRENT OUTPUT : @1", Port, 3, 1, 1},
                 {F1, kHelp, Port, 3, 1, 1},
                 {F4, "> OUTPUT TYPE : NOTE BEND MOD", Port, 3, 1, 1},
                 {8, "> CANVAS CLEARED", Port, 3, 1, 1},
                 {F2, "> CHANGED OUTPUT : @0", Port, 3, 1, 0}}},
        KeyCase{"DigitsEndTheMode",
                {{F3, "> MIDI CHANNEL : 1", Channel, 3, 1, 1},
                 {'2', "> STROKE WIDTH : 6", None, 6, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", Channel, 6, 1, 1}}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(UnitAppTest, Channel16StepsTo1) {
  app->keyPressed(OF_KEY_F3);
  // The first press only shows channel 1, the 15 presses here step it to 16, and the next press
  // wraps it to 1.
  for (int i = 2; i <= 16; ++i) app->keyPressed(OF_KEY_F3);
  EXPECT_EQ(app->getStatusLine().text(), "> MIDI CHANNEL : 16");
  app->keyPressed(OF_KEY_F3);
  EXPECT_EQ(app->getStatusLine().text(), "> MIDI CHANNEL : 1");
  EXPECT_EQ(app->getPerformance().channel(), 1);
}

TEST_F(UnitAppTest, ReturnEndsTheMode) {
  app->keyPressed(OF_KEY_F2);
  app->keyPressed(OF_KEY_RETURN);
  EXPECT_EQ(app->getSelectMode(), SelectMode::None);
  // With no window there are no pixels to save: the save fails and leaves no file.
  app->getPictureSaving().waitIdle();
  app->update();
}

// An output busy with a stalled MIDI system cannot say how many ports there are: F2 keeps the
// port, and a name it cannot give is shown as that.
TEST_F(UnitAppTest, F2OnAnOutputThatDoesNotAnswerKeepsThePortAndSaysSo) {
  // With the output not answering, neither press can learn the port count. The first press shows
  // MIDI NOT RESPONDING as the name, and the second steps nothing, so the index stays 1.
  output->responding = false;
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), "> CURRENT OUTPUT : MIDI NOT RESPONDING");
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), "> OUTPUT UNCHANGED : MIDI NOT RESPONDING");
  EXPECT_EQ(app->getPerformance().portIndex(), 1);
  output->responding = true;
  // Once the output answers again, a press plays three messages (bend, modulation and note-on) on
  // the port that was kept open.
  app->mousePressed(0, 0, 0);
  EXPECT_EQ(takeMidi().size(), 3u) << "the port is still open";
}

// No port open at the start (no MIDI system yet): F2 names no port that nothing is played into.
struct NoPortAtStartCase {
  const char* name;
  std::vector<std::string> portsLater;  // the ports once the MIDI system is there
  bool refusingOpens;
  std::string firstF2, secondF2;
  int playedOnFirst, playedOnSecond;  // the port a stroke reaches afterwards, -1 for none
};
// Lets gtest print a case by its name when a test fails, instead of as raw bytes.
void PrintTo(const NoPortAtStartCase& c, std::ostream* out) { *out << c.name; }

class F2WithNoPortOpen : public UnitAppTest, public testing::WithParamInterface<NoPortAtStartCase> {
protected:
  // The port every message of a stroke went to; -1 when none arrived, -2 when they differ.
  int portOfAStroke() {
    // A press and release at (100, 100) play bend, modulation, note-on and note-off. A stroke that
    // reaches one port therefore gives four messages, each starting with that port's number.
    app->mousePressed(100, 100, 0);
    app->mouseReleased(100, 100, 0);
    const Midi midi = takeMidi();
    if (midi.empty()) return -1;
    for (const auto& message : midi) {
      if (message[0] != midi[0][0]) return -2;
    }
    return midi.size() == 4 ? midi[0][0] : -2;
  }
};

TEST_P(F2WithNoPortOpen, OpensPortPortIndexBeforeNamingIt) {
  const NoPortAtStartCase& c = GetParam();
  // The app is remade with no ports, so its output starts closed; the ports and the refusal set
  // next are what F2 finds.
  endApp();
  startApp({});
  ASSERT_FALSE(output->isOpen());
  output->setPorts(c.portsLater);
  output->refusingOpens = c.refusingOpens;
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), c.firstF2);
  // The first F2 never moves the index, whatever it finds. With only one port, index 1 lies beyond
  // it, so no name is shown and nothing is played; the second F2 then steps to 0 and plays there.
  EXPECT_EQ(app->getPerformance().portIndex(), 1);
  EXPECT_EQ(portOfAStroke(), c.playedOnFirst);
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->getStatusLine().text(), c.secondF2);
  EXPECT_EQ(portOfAStroke(), c.playedOnSecond);
}

// Only MidiSystemCameLater plays on the first F2. Refused opens and an empty port list leave every
// stroke unplayed.
INSTANTIATE_TEST_SUITE_P(
    Table, F2WithNoPortOpen,
    testing::Values(NoPortAtStartCase{"MidiSystemCameLater", {"receiver:in 0", "receiver:in 1"}, false,
                                      "> CURRENT OUTPUT : receiver:in 1", "> CHANGED OUTPUT : receiver:in 0", 1, 0},
                    NoPortAtStartCase{"PortsRefused", {"receiver:in 0", "receiver:in 1"}, true,
                                      "> CURRENT OUTPUT : ", "> CHANGED OUTPUT : ", -1, -1},
                    NoPortAtStartCase{"PortIndexBeyondThePorts", {"receiver:in 0"}, false, "> CURRENT OUTPUT : ",
                                      "> CHANGED OUTPUT : receiver:in 0", -1, 0},
                    NoPortAtStartCase{"StillNoPorts", {}, false, "> CURRENT OUTPUT : ", "> CHANGED OUTPUT : ", -1, -1}),
    [](const testing::TestParamInfo<NoPortAtStartCase>& info) { return std::string(info.param.name); });

TEST_F(UnitAppTest, OtherKeysAreLoggedOnStandardOutput) {
  captureStdout();
  // Keys with no command are logged in decimal, one line each in press order: 0xE60 shows as 3680
  // and 0xE00C as 57356.
  for (int key : {97, 0, 27, 1, 0xE60, 0xE00C, 57348, 127, 9, 53}) app->keyPressed(key);
  EXPECT_EQ(capturedStdout(),
            "[notice ] key 97\n[notice ] key 0\n[notice ] key 27\n[notice ] key 1\n[notice ] key 3680\n"
            "[notice ] key 57356\n[notice ] key 57348\n[notice ] key 127\n[notice ] key 9\n[notice ] key 53\n");
  // The status line keeps its start-up text because none of these keys shows one.
  EXPECT_EQ(app->getStatusLine().text(), "> STARTING") << "no status text for them";
}

}  // namespace
