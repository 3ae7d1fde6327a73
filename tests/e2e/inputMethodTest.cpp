// Under an input method, as GNOME runs IBus, keys give the codes they give without one: the
// input method hands a key's character back after the key itself, often after its release.
#include <gmock/gmock.h>

#include <thread>

#include "MidicanvasTest.h"

namespace {

constexpr int kLeft = 200;
constexpr int kRight = 1100;
constexpr int kY = 300;

}  // namespace

using InputMethodTest = MidicanvasTest;

TEST_F(InputMethodTest, UnderIBusKeysGiveTheirCharactersAndTheMainRowSetsThePen) {
  if (!InputMethod::installed()) {
    GTEST_SKIP() << "IBus is not installed (packages ibus and dbus-x11): keys under an input method are untested";
  }
  Launch withIBus;
  withIBus.inputMethod = true;
  ASSERT_NO_FATAL_FAILURE(launch(withIBus));

  keys({"a"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 97")) << standardOutput();
  keys({"shift+b"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 66")) << standardOutput();
  // Control+a types no character.
  keys({"ctrl+a"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 0")) << standardOutput();
  // Two keys faster than the input method hands back the first one's character.
  keys({"c", "d", "Print"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 100")) << standardOutput();
  // xdotool turns Num Lock on to type the keypad's 4, so the keypad's character comes too.
  keys({"KP_4"});
  ASSERT_TRUE(waitForStatus("> STROKE WIDTH : 12"));
  keys({"F4"});
  ASSERT_TRUE(waitForStatus("> OUTPUT TYPE : NOTE BEND MOD"));
  // Held past the start of the key repeat, which comes 25 times a second.
  xdotool({"keydown", "e"});
  std::this_thread::sleep_for(1s);
  xdotool({"keyup", "e"});

  keys({"2"});
  ASSERT_TRUE(waitForStatus("> STROKE WIDTH : 6"));
  press(kLeft, kY);
  moveTo(kRight, kY);
  const auto held = waitForScreen("the stroke's far end drawn", [](const Picture& p) { return p.at(kRight - 1, kY) == kBlack; });
  ASSERT_TRUE(held);
  for (int x = kLeft; x < kRight; x += 100) EXPECT_EQ(held->verticalRun(kBlack, x, kY), 6) << "stroke thickness at x = " << x;
  release();

  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << standardError();
  std::string output = standardOutput();
  const std::string warning = "[warning] ofxMidiOut: the JACK server does not run in realtime mode";
  if (output.rfind(warning, 0) == 0) output.erase(0, output.find('\n') + 1);
  EXPECT_THAT(output, testing::MatchesRegex("\\[notice \\] key 97\n"
                                            "\\[notice \\] key 1\n"
                                            "\\[notice \\] key 3680\n"
                                            "\\[notice \\] key 66\n"
                                            "\\[notice \\] key 2\n"
                                            "\\[notice \\] key 3682\n"
                                            "\\[notice \\] key 0\n"
                                            "\\[notice \\] key 99\n"
                                            "\\[notice \\] key 100\n"
                                            "\\[notice \\] key 0\n"
                                            "\\[notice \\] key 0\n"  // Num Lock
                                            "(\\[notice \\] key 101\n){3,}"
                                            "\\[notice \\] key 27\n"));
}
