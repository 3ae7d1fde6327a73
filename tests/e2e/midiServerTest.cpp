// Without a MIDI server, when it comes after the program, and when it dies during a performance,
// the program keeps drawing and answering keys, tells the performer once, and ends cleanly.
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

// The status never names a port the program does not play into: with no port open, the first
// F2 opens port 1 before it names it, and the next stroke reaches it.
TEST_F(MidiServerTest, ServerStartedAfterTheProgramTheFirstF2OpensThePortItNames) {
  ASSERT_NO_FATAL_FAILURE(launch({1366, 768, false}));
  startMidiServer();
  keys({"F2"});
  EXPECT_TRUE(waitForStatus("> CURRENT OUTPUT : " + receiverPort(1)));
  press(300, 400);
  moveTo(700, 300);
  release();
  ASSERT_TRUE(waitForMidi(6));
  const std::vector<std::string> played = midiOn(1);
  EXPECT_THAT(played, ::testing::Contains(HasSubstr("90 ")));
  EXPECT_THAT(played, ::testing::Contains(HasSubstr("80 ")));
  EXPECT_TRUE(midiOn(0).empty());
  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
}

// The port went with its server: once the server is back, the first F2 opens port 1 again.
TEST_F(MidiServerTest, ServerRestartedTheFirstF2OpensThePortAgain) {
  ASSERT_NO_FATAL_FAILURE(launch());
  jack().kill();
  // A stroke tells that the server has gone, once the program has let it go.
  press(300, 400);
  release();
  ASSERT_TRUE(waitUntil("the line that the server has stopped", [&] {
    return standardError().find("couldn't send message: the JACK server has stopped") != std::string::npos;
  }));
  // With no server, no port to name.
  keys({"F2"});
  EXPECT_TRUE(waitForStatus("> CURRENT OUTPUT : "));
  keys({"1"});
  EXPECT_TRUE(waitForStatus("> STROKE WIDTH : 3"));
  restartMidiServer();
  keys({"F2"});
  EXPECT_TRUE(waitForStatus("> CURRENT OUTPUT : " + receiverPort(1)));
  press(300, 400);
  release();
  ASSERT_TRUE(waitForMidi(4));
  EXPECT_THAT(midiOn(1), ::testing::Contains(HasSubstr("90 ")));
  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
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
