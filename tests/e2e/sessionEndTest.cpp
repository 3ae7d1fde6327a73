// The program ended from outside the window: the signals of a logout, a closed terminal or
// Ctrl+C end it as Escape does, with the pen down and a save in flight; a second signal ends it
// at once; an X server that dies under it still lets it end the note; and temporary files that
// a killed run left in the data folder are removed at the next start.
// On the 1366x768 screen a press at (683, 384) is note 60 (3C) with modulation 63 (3F).
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "MidicanvasTest.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::vector<std::string> kEndedNote = {"E0 00 40", "B0 01 3F", "90 3C 64", "80 3C 64"};

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> temporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : namesIn(folder)) {
    if (name.rfind(".saving-", 0) == 0) found.push_back(name);
  }
  return found;
}

// The id of a process that has ended and been reaped.
pid_t endedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

struct SignalCase {
  int signal;
  const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndingSignal : public MidicanvasTest, public ::testing::WithParamInterface<SignalCase> {};

}  // namespace

TEST_P(EndingSignal, EndsTheNoteFinishesTheSaveAndExitsWithZero) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  // The save is in flight when the signal comes: Return only starts it.
  keys({"Return"});
  signalProgram(GetParam().signal);
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
  ASSERT_TRUE(waitForMidi(4));
  EXPECT_THAT(midiOn(1), ::testing::ElementsAreArray(kEndedNote));
  EXPECT_THAT(midiOn(0), IsEmpty());
  const std::vector<std::string> names = namesIn(dataFolder());
  ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(IMG \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.mid)"))) << names[0];
  EXPECT_TRUE(std::regex_match(names[1], std::regex(R"(IMG \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png)"))) << names[1];
  EXPECT_THAT(standardOutput(), ::testing::HasSubstr(std::string("[notice ] ofSessionEnd: ending on ") +
                                                     GetParam().name + "\n"));
}

INSTANTIATE_TEST_SUITE_P(LogoutTerminalClosedCtrlC, EndingSignal,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGHUP, "SIGHUP"},
                                           SignalCase{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

using SessionEndTest = MidicanvasTest;

// A stopped JACK server holds up the port's close for the MIDI output's whole wait, two
// seconds: long enough to signal again while the program ends.
TEST_F(SessionEndTest, ASecondSignalWhileEndingEndsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  jack().pause();
  signalProgram(SIGTERM);
  ASSERT_TRUE(waitForOutputLine("[notice ] ofSessionEnd: ending on SIGTERM"));
  signalProgram(SIGTERM);
  const ExitStatus status = waitForExit();
  jack().resume();
  EXPECT_TRUE(status.exited && status.code == 128 + SIGTERM) << status.describe();
  EXPECT_THAT(standardError(), ::testing::HasSubstr("[ error ] ofSessionEnd: SIGTERM while ending: ending at once\n"));
  EXPECT_THAT(temporaryFiles(dataFolder()), IsEmpty());
}

TEST_F(SessionEndTest, TheDisplayDyingEndsTheNoteBeforeTheProgramExits) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  killDisplay();
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
  ASSERT_TRUE(waitForMidi(4));
  EXPECT_THAT(midiOn(1), ::testing::ElementsAreArray(kEndedNote));
  EXPECT_THAT(standardError(), ::testing::HasSubstr("midicanvas: the connection to the display was lost\n"));
  EXPECT_THAT(standardError(), ::testing::Not(::testing::HasSubstr("gave up")));
}

TEST_F(SessionEndTest, TemporaryFilesOfAnEndedRunAreRemovedAtStartAndALiveOnesKept) {
  fs::create_directories(dataFolder());
  const std::string stale = ".saving-" + std::to_string(endedProcessId()) + "-0.tmp";
  const std::string live = ".saving-" + std::to_string(getpid()) + "-3.tmp";
  for (const std::string& name : {stale, live, std::string(".saving-notes.txt"), std::string("IMG 1.png")}) {
    std::ofstream(dataFolder() + "/" + name) << "partly written";
  }
  ASSERT_NO_FATAL_FAILURE(launch());
  EXPECT_TRUE(waitForOutputLine("[notice ] ofFileSaving: removed 1 temporary file that an earlier run left unfinished in " +
                                dataFolder() + "/"));
  EXPECT_THAT(namesIn(dataFolder()), ElementsAre(live, ".saving-notes.txt", "IMG 1.png"));
}
