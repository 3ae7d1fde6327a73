// Keys without a command are logged on standard output; Escape is logged too, then the
// program ends with status 0. A console that stops reading changes nothing of that.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <fstream>
#include <iterator>

#include "ChildProcess.h"
#include "MidicanvasTest.h"

using ConsoleTest = MidicanvasTest;

TEST_F(ConsoleTest, OtherKeysAreLoggedAndEscapeEndsWithStatus0) {
  ASSERT_NO_FATAL_FAILURE(launch());
  keys({"a"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 97")) << standardOutput();
  keys({"Delete"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 127")) << standardOutput();
  // Shift is logged with its generic code and its side code, then the character it types.
  keys({"shift+b"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 66")) << standardOutput();
  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << standardError();
  // A JACK server without realtime scheduling is warned about once, at the start.
  const std::string warning =
      jack().kind().realtime ? ""
                             : "[warning] ofxMidiOut: the JACK server does not run in realtime mode: on a busy machine "
                               "MIDI messages may arrive late or be lost (start jackd with --realtime)\n";
  EXPECT_EQ(standardOutput(),
            warning +
            "[notice ] key 97\n"
            "[notice ] key 127\n"
            "[notice ] key 1\n"
            "[notice ] key 3680\n"
            "[notice ] key 66\n"
            "[notice ] key 27\n");
}

// `midicanvas | head` once head has ended, a closed terminal's `| tee`: every line written from
// then on meets a pipe nobody reads. The note still ends, and the program ends as asked.
// Its first line is written before the MIDI output starts, as with the ALSA sequencer or a
// realtime JACK server, which say nothing at the start (libjack blocks SIGPIPE in the threads
// that start after it, the console's writer among them if the MIDI output's warning starts it):
// the program removes a temporary file that an ended run left.
TEST_F(ConsoleTest, AConsoleThatIsGoneNeitherEndsTheProgramNorHangsTheNote) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  std::filesystem::create_directories(dataFolder());
  std::ofstream(dataFolder() + "/.saving-" + std::to_string(ended) + "-0.tmp") << "partly written";
  Launch withPipe;
  withPipe.consoleIsAPipe = true;
  ASSERT_NO_FATAL_FAILURE(launch(withPipe));
  closeConsole();
  // On the 1366x768 screen: note 60 (3C), modulation 63 (3F); 84 pixels up bends to 8864.
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  keys({"a"});
  moveTo(683, 300);
  ASSERT_TRUE(waitForMidi(5));
  // Its own line, "ending on SIGTERM", goes to the console that is gone too.
  signalProgram(SIGTERM);
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << standardError();
  ASSERT_TRUE(waitForMidi(6));
  EXPECT_THAT(midiOn(1), testing::ElementsAre("E0 00 40", "B0 01 3F", "90 3C 64", "E0 20 45", "B0 01 3F", "80 3C 64"));
}

// Without a display there is nothing to draw on: one clear line and status 1, not a crash.
TEST(NoDisplayTest, SaysSoInOneLineAndEndsWithStatus1) {
  const std::string errors = testing::TempDir() + "midicanvas-no-display.txt";
  ChildOptions options;
  options.argv = {MIDICANVAS_EXECUTABLE};
  options.unsetVariables = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.stderrPath = errors;
  const ExitStatus status = runToEnd(options, std::chrono::seconds(20));
  EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, testing::MatchesRegex("midicanvas: cannot open the display: [^\n]+\n"));
}
