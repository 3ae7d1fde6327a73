// The key commands through the real key hook: texts, widths, the selection modes, stepping.
#include <cstdio>
#include <cstdlib>

#include "CapturedLog.h"
#include "app_fixture.h"

namespace {

// The full text F1 shows, compared whole, newlines and all.
const char* const kHelp =
    "ESC EXIT APP\nF1  HELP\nF2  SELECT MIDI OUTPUT\nF3  SELECT MIDI CHANNEL\nF4  SELECT OUTPUT TYPE\n\n"
    "NUMPAD 1-4  CHANGE STROKE SIZE";

struct KeyStep {
  int key;             // or kExpire: let the status text run out
  std::string status;  // the text shown afterwards
  // Stored as the app's plain int field: the table uses 0 for no mode, 1 after F2 and 2 after F3.
  int mode;
  int width, channel, port;
};
constexpr int kExpire = -1;
constexpr int F1 = OF_KEY_F1, F2 = OF_KEY_F2, F3 = OF_KEY_F3, F4 = OF_KEY_F4;

struct KeyCase {
  const char* name;
  std::vector<KeyStep> steps;
};

// Runs on the real window app, reading its state straight from public fields and the port names
// from the shared receiver.
class KeyCommands : public AppTest, public testing::WithParamInterface<KeyCase> {
protected:
  // The receiver's inputs are ports 0 and 1.
  std::string port(int i) { return midiReceiver().portName(i); }
};

TEST_P(KeyCommands, GiveTheseTextsAndStates) {
  const std::string in0 = port(0), in1 = port(1);
  int n = 0;
  // Taken by value, so filling in @0 and @1 below changes a copy only.
  for (auto step : GetParam().steps) {
    ++n;
    if (step.key == kExpire) {
      // Each key gives its text 200 frames, so 201 updates are sure to let it expire.
      for (int i = 0; i < 201; ++i) app->update();
      ASSERT_FALSE(app->statusVisible);
    } else {
      app->keyPressed(step.key);
      ASSERT_TRUE(app->statusVisible);
      ASSERT_EQ(app->statusFramesLeft, 200) << "each text restarts the count";
    }
    // Port names are only known at run time: "@0" and "@1" stand for them.
    for (const auto& [tag, name] : {std::pair{"@0", in0}, std::pair{"@1", in1}}) {
      // The first tag found is swapped for the receiver's port name; 2 is the tag's length.
      const auto at = step.status.find(tag);
      if (at != std::string::npos) {
        step.status.replace(at, 2, name);
      }
    }
    if (step.key != kExpire) {
      EXPECT_EQ(app->statusText, step.status) << "step " << n;
    }
    EXPECT_EQ(app->selectMode, step.mode) << "step " << n;
    EXPECT_EQ(app->strokeWidth, step.width) << "step " << n;
    EXPECT_EQ(app->channel, step.channel) << "step " << n;
    EXPECT_EQ(app->portIndex, step.port) << "step " << n;
  }
}

// Every case starts from a fresh app with no mode, width 3, channel 1 and port 1. The first F2 or
// F3 only shows the value and enters the mode, repeated presses step it, and the port wraps 1, 0,
// 1.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyCommands,
    testing::Values(
        KeyCase{"EachCommandsText",
                {{8, "> CANVAS CLEARED", 0, 3, 1, 1},
                 {'2', "> STROKE WIDTH : 6", 0, 6, 1, 1},
                 {'4', "> STROKE WIDTH : 12", 0, 12, 1, 1},
                 {'4', "> STROKE WIDTH : 12", 0, 12, 1, 1},
                 {'3', "> STROKE WIDTH : 9", 0, 9, 1, 1},
                 {'1', "> STROKE WIDTH : 3", 0, 3, 1, 1},
                 {F1, kHelp, 0, 3, 1, 1},
                 {F4, "> OUTPUT TYPE : NOTE BEND MOD", 0, 3, 1, 1}}},
        KeyCase{"PortShownFirstThenStepsAndWraps",
                {{F2, "> CURRENT OUTPUT : @1", 1, 3, 1, 1},
                 {F2, "> CHANGED OUTPUT : @0", 1, 3, 1, 0},
                 {F2, "> CHANGED OUTPUT : @1", 1, 3, 1, 1},
                 {F2, "> CHANGED OUTPUT : @0", 1, 3, 1, 0}}},
        KeyCase{"ChannelShownFirstThenSteps",
                {{F3, "> MIDI CHANNEL : 1", 2, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 2", 2, 3, 2, 1},
                 {F3, "> MIDI CHANNEL : 3", 2, 3, 3, 1}}},
        KeyCase{"InterleavedSelectionsOnlyShow",
                {{F2, "> CURRENT OUTPUT : @1", 1, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", 2, 3, 1, 1},
                 {F2, "> CURRENT OUTPUT : @1", 1, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", 2, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 2", 2, 3, 2, 1}}},
        KeyCase{"ExpiryEndsTheMode",
                {{F3, "> MIDI CHANNEL : 1", 2, 3, 1, 1},
                 {kExpire, "", 0, 3, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", 2, 3, 1, 1},
                 {F2, "> CURRENT OUTPUT : @1", 1, 3, 1, 1},
                 {kExpire, "", 0, 3, 1, 1},
                 {F2, "> CURRENT OUTPUT : @1", 1, 3, 1, 1}}},
        KeyCase{"HelpTypeAndClearKeepTheMode",
                {{F2, "> CURRENT OUTPUT : @1", 1, 3, 1, 1},
                 {F1, kHelp, 1, 3, 1, 1},
                 {F4, "> OUTPUT TYPE : NOTE BEND MOD", 1, 3, 1, 1},
                 {8, "> CANVAS CLEARED", 1, 3, 1, 1},
                 {F2, "> CHANGED OUTPUT : @0", 1, 3, 1, 0}}},
        KeyCase{"DigitsEndTheMode",
                {{F3, "> MIDI CHANNEL : 1", 2, 3, 1, 1},
                 {'2', "> STROKE WIDTH : 6", 0, 6, 1, 1},
                 {F3, "> MIDI CHANNEL : 1", 2, 6, 1, 1}}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(AppTest, Channel16StepsTo1) {
  app->keyPressed(OF_KEY_F3);
  // Fifteen more presses after the first step channel 1 up to 16, and one more wraps it to 1.
  for (int i = 2; i <= 16; ++i) app->keyPressed(OF_KEY_F3);
  EXPECT_EQ(app->statusText, "> MIDI CHANNEL : 16");
  app->keyPressed(OF_KEY_F3);
  EXPECT_EQ(app->statusText, "> MIDI CHANNEL : 1");
  EXPECT_EQ(app->channel, 1);
}

TEST_F(AppTest, ReturnEndsTheMode) {
  app->keyPressed(OF_KEY_F2);
  app->keyPressed(OF_KEY_RETURN);
  EXPECT_EQ(app->selectMode, 0);
  // Return starts a save. Waiting for it and deleting every finished file leaves no picture behind
  // for later tests.
  app->snapshots.waitIdle();
  for (const auto& result : app->snapshots.takeFinished()) std::remove(result.path.c_str());
}

TEST_F(AppTest, OtherKeysAreLoggedOnStandardOutput) {
  // Each key with no command is logged in decimal on its own line: 0xE60 as 3680 and 0xE00C as
  // 57356.
  testing::internal::CaptureStdout();
  for (int key : {97, 0, 27, 1, 0xE60, 0xE00C, 57348, 127, 9, 53}) app->keyPressed(key);
  EXPECT_EQ(capturedStdout(),
            "[notice ] key 97\n[notice ] key 0\n[notice ] key 27\n[notice ] key 1\n[notice ] key 3680\n"
            "[notice ] key 57356\n[notice ] key 57348\n[notice ] key 127\n[notice ] key 9\n[notice ] key 53\n");
  EXPECT_EQ(app->statusText, "> STARTING") << "no status text for them";
}

// With no MIDI system at all there is no port to show or step to: the port stays closed and
// its index as it was.
TEST_F(AppTest, NoPortsAtAll) {
  endApp();
  // Kept so it can be put back once the app has ended, because later tests need the real server.
  const std::string server = std::getenv("JACK_DEFAULT_SERVER");
  setenv("JACK_DEFAULT_SERVER", "midicanvas-no-such-server", 1);
  // Stderr is captured over setup only, where opening port 1 on the missing server fails and is
  // logged.
  testing::internal::CaptureStderr();
  app = std::make_unique<ofApp>();
  app->setup();
  const std::string log = capturedStderr();
  EXPECT_NE(log.find("[ error ] ofxMidiOut: couldn't open port 1: "), std::string::npos) << log;
  app->keyPressed(OF_KEY_F2);
  // With no port there is no name to show, and F2 leaves the index at 1.
  EXPECT_EQ(app->statusText, "> CURRENT OUTPUT : ");
  app->keyPressed(OF_KEY_F2);
  EXPECT_EQ(app->statusText, "> CHANGED OUTPUT : ");
  EXPECT_EQ(app->portIndex, 1);
  // This stroke is made with no port open. After the server setting is restored, the receiver
  // waits 200 ms and gets nothing.
  app->mousePressed(10, 10, 0);
  app->mouseReleased(10, 10, 0);
  endApp();
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  EXPECT_EQ(takeMidi(1, 200).size(), 0u);
}

}  // namespace
