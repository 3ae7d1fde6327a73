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
#include <thread>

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

// GNU timeout signals the program and then its process group; a closing terminal's SIGHUP can
// come from the kernel and from the shell. The same signal again within a moment is the same
// request: the end goes on in order.
struct RepeatCase {
  const char* name;
  bool waitForTheFirstLine;  // else both go out back to back
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class RepeatedSignal : public MidicanvasTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedSignal, IsOneRequestAndTheEndGoesOnInOrder) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  keys({"Return"});
  signalProgram(SIGTERM);
  if (GetParam().waitForTheFirstLine) {
    ASSERT_TRUE(waitForOutputLine("[notice ] ofSessionEnd: ending on SIGTERM"));
  }
  signalProgram(SIGTERM);
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << standardError();
  ASSERT_TRUE(waitForMidi(4));
  EXPECT_THAT(midiOn(1), ::testing::ElementsAreArray(kEndedNote));
  EXPECT_EQ(namesIn(dataFolder()).size(), 2u) << ::testing::PrintToString(namesIn(dataFolder()));
  EXPECT_THAT(standardError(), ::testing::Not(::testing::HasSubstr("at once")));
}

INSTANTIATE_TEST_SUITE_P(TimeoutOrAClosingTerminal, RepeatedSignal,
                         ::testing::Values(RepeatCase{"BackToBack", false}, RepeatCase{"AfterTheFirstIsTaken", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stopped JACK server holds up the port's close for the MIDI output's whole wait, two
// seconds: long enough to signal again while the program ends. Another signal, or the same one
// once a moment has passed (half a second), ends it at once.
struct AtOnceCase {
  const char* name;
  int second;
  const char* secondName;
  std::chrono::milliseconds after;
};

void PrintTo(const AtOnceCase& c, std::ostream* os) { *os << c.name; }

class SecondRequest : public MidicanvasTest, public ::testing::WithParamInterface<AtOnceCase> {};

TEST_P(SecondRequest, WhileEndingEndsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  jack().pause();
  signalProgram(SIGTERM);
  ASSERT_TRUE(waitForOutputLine("[notice ] ofSessionEnd: ending on SIGTERM"));
  // At least this long after the program took the first: the line comes after that.
  std::this_thread::sleep_for(GetParam().after);
  signalProgram(GetParam().second);
  const ExitStatus status = waitForExit();
  jack().resume();
  EXPECT_TRUE(status.exited && status.code == 128 + GetParam().second) << status.describe();
  EXPECT_THAT(standardError(), ::testing::HasSubstr(std::string("[ error ] ofSessionEnd: ") + GetParam().secondName +
                                                    " while ending: ending at once\n"));
  EXPECT_THAT(temporaryFiles(dataFolder()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AnotherOrLater, SecondRequest,
                         ::testing::Values(AtOnceCase{"CtrlCDuringAStop", SIGINT, "SIGINT", 0ms},
                                           AtOnceCase{"TheSameSignalAMomentLater", SIGTERM, "SIGTERM", 700ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ending at once still ends the note: it does not wait for the loop to get there. Both signals
// may be pending together, and then the lower one, SIGINT, is taken first.
TEST_F(SessionEndTest, EndingAtOnceStillEndsTheNote) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  signalProgram(SIGTERM);
  signalProgram(SIGINT);
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && (status.code == 128 + SIGINT || status.code == 128 + SIGTERM)) << status.describe();
  ASSERT_TRUE(waitForMidi(4));
  // The loop's own note-off, or the one the MIDI output ends the note with, of no velocity.
  EXPECT_THAT(midiOn(1), ::testing::ElementsAre("E0 00 40", "B0 01 3F", "90 3C 64",
                                                ::testing::AnyOf("80 3C 64", "80 3C 40")));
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

// A logout ends the X server while the program ends on its SIGTERM. The stopped JACK server
// holds the end up until the X server is gone; the note-off waits in the MIDI output for it.
TEST_F(SessionEndTest, TheDisplayDyingWhileTheProgramEndsStillEndsIt) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  jack().pause();
  signalProgram(SIGTERM);
  ASSERT_TRUE(waitForOutputLine("[notice ] ofSessionEnd: ending on SIGTERM"));
  killDisplay();
  jack().resume();
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
  ASSERT_TRUE(waitForMidi(4));
  EXPECT_THAT(midiOn(1), ::testing::ElementsAreArray(kEndedNote));
  EXPECT_THAT(standardError(), ::testing::HasSubstr("midicanvas: the connection to the display was lost\n"));
}

// The logout's SIGTERM comes while the program ends on the lost display: the same end.
TEST_F(SessionEndTest, ASignalDuringTheDisplaysEndIsTheSameEnd) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  jack().pause();
  killDisplay();
  ASSERT_TRUE(waitUntil("line about the lost display", [&] {
    return standardError().find("midicanvas: the connection to the display was lost\n") != std::string::npos;
  }));
  signalProgram(SIGTERM);
  ASSERT_TRUE(waitForOutputLine("[notice ] ofSessionEnd: ending on SIGTERM"));
  jack().resume();
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
  ASSERT_TRUE(waitForMidi(4));
  EXPECT_THAT(midiOn(1), ::testing::ElementsAreArray(kEndedNote));
  EXPECT_THAT(standardError(), ::testing::Not(::testing::HasSubstr("at once")));
}

// The window gone from outside during a drag, with a save just asked for: another client
// destroys it (the program's connections stay), or xkill kills the connection that made it
// (the renderer's own stays, and meets the window's absence). The note ends, the picture and
// its take are saved together or not at all, and the program ends with status 1.
struct WindowEndCase {
  const char* name;
  WindowEnd how;
};

void PrintTo(const WindowEndCase& c, std::ostream* os) { *os << c.name; }

class WindowGone : public MidicanvasTest, public ::testing::WithParamInterface<WindowEndCase> {};

TEST_P(WindowGone, EndsTheNoteAndTheProgramAndKeepsASaveWhole) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  moveTo(683, 300);
  ASSERT_TRUE(waitForMidi(5));
  keys({"Return"});
  endWindow(GetParam().how);
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 1) << status.describe() << "\n" << standardError();
  ASSERT_TRUE(waitForMidi(6));
  EXPECT_THAT(midiOn(1),
              ::testing::ElementsAre("E0 00 40", "B0 01 3F", "90 3C 64", "E0 20 45", "B0 01 3F", "80 3C 64"));
  EXPECT_THAT(standardError(), ::testing::HasSubstr("midicanvas: the connection to the display was lost\n"));
  const std::vector<std::string> names = namesIn(dataFolder());
  EXPECT_TRUE(names.empty() || (names.size() == 2 && names[0].substr(0, names[0].size() - 4) ==
                                                         names[1].substr(0, names[1].size() - 4)))
      << ::testing::PrintToString(names);
}

INSTANTIATE_TEST_SUITE_P(DestroyedOrXkill, WindowGone,
                         ::testing::Values(
                             WindowEndCase{"DestroyedByAnotherClient", WindowEnd::Destroyed},
                             WindowEndCase{"Xkill", WindowEnd::ClientKilled}),
                         [](const auto& info) { return std::string(info.param.name); });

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
