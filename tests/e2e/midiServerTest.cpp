// Without a MIDI server, and when the server dies during a performance, the program keeps
// drawing and answering keys, tells the performer once, and ends cleanly.
#include <gmock/gmock.h>

#include "MidicanvasTest.h"

using ::testing::HasSubstr;

namespace {

int linesContaining(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::string::size_type at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

using MidiServerTest = MidicanvasTest;

TEST_F(MidiServerTest, WithoutAnyServerTheProgramDrawsAndEndsCleanly) {
  ASSERT_NO_FATAL_FAILURE(launch({1366, 768, false}));
  EXPECT_EQ(statusLineMismatch(firstScreen, "> STARTING"), "");
  press(300, 400);
  moveTo(700, 400);
  release();
  EXPECT_TRUE(waitForScreen("the stroke", [](const Picture& p) { return p.at(699, 400) == kBlack; }));
  // With no ports there is nothing to name and nothing to step to.
  keys({"F2"});
  EXPECT_TRUE(waitForStatus("> CURRENT OUTPUT : "));
  keys({"F2"});
  EXPECT_TRUE(waitForStatus("> CHANGED OUTPUT : "));
  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
  EXPECT_EQ(linesContaining(standardError(), "[ error ] ofxMidiOut: couldn't open port 1: "), 1) << standardError();
}

TEST_F(MidiServerTest, ServerKilledMidPerformanceTheProgramGoesOnAndEndsCleanly) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(300, 400);
  ASSERT_TRUE(waitForMidi(3));
  jack().kill();
  // Enough motion to fill any buffer that nobody drains any more.
  std::vector<std::string> drag;
  for (int i = 0; i < 200; ++i) {
    drag.insert(drag.end(), {"mousemove", std::to_string(300 + i * 2), std::to_string(400 + (i % 2) * 40)});
  }
  xdotool(drag);
  moveTo(1000, 600);
  EXPECT_TRUE(waitForScreen("the stroke drawn on after the server died",
                            [](const Picture& p) { return p.at(999, 599) == kBlack; }));
  release();
  keys({"2"});
  EXPECT_TRUE(waitForStatus("> STROKE WIDTH : 6"));
  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
  // The performer is told, whichever way the server's library reports its death.
  EXPECT_EQ(linesContaining(standardError(), "[ error ] ofxMidiOut: couldn't send message: the JACK server has stopped\n"), 1)
      << standardError();
  EXPECT_EQ(linesContaining(standardError(), "couldn't send message: "), 1) << standardError();
}
