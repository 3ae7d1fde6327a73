// The shared test main's verdict (TestMain.h), on a binary of cases that fail, lose their MIDI
// to JACK, pass or skip: a loss fails nothing and hides no other failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "TestMain.h"

namespace {

using namespace std::chrono_literals;

struct Verdict {
  const char* name;
  const char* cases;  // the --gtest_filter of LostMidiCases
  int exitCode;
  bool namesTheLoss;  // the output's line for the case that failed with its note
};

const Verdict kVerdicts[] = {
    {"ALossAlonePasses", "LostMidiCases.FailsWithANote", 0, true},
    {"ALossHidesNoFailure", "LostMidiCases.FailsWithANote:LostMidiCases.FailsPlainly", 1, true},
    {"ANoteOfAPassingCaseLeavesTheNextFailure", "LostMidiCases.PassesWithANote:LostMidiCases.FailsPlainly", 1,
     false},
    {"ALossBesideSkipsPasses", "LostMidiCases.FailsWithANote:LostMidiCases.Skips", 0, true},
    {"OnlySkipsAreSkipped", "LostMidiCases.Skips", kEveryCaseSkipped, false},
    {"APassPasses", "LostMidiCases.PassesWithANote", 0, false},
};

void PrintTo(const Verdict& verdict, std::ostream* out) { *out << verdict.name; }

class TestMainVerdict : public testing::TestWithParam<Verdict> {};

TEST_P(TestMainVerdict, IsTheExitStatusAndNamesEachLoss) {
  const Verdict& verdict = GetParam();
  const std::string output = testing::TempDir() + "lost-midi-cases-" + verdict.name + ".txt";
  ChildOptions options;
  options.argv = {LOST_MIDI_CASES, std::string("--gtest_filter=") + verdict.cases};
  options.stdoutPath = output;
  const ExitStatus status = runToEnd(options, 30s);
  ASSERT_TRUE(status.exited) << status.describe();
  EXPECT_EQ(status.code, verdict.exitCode);
  std::ostringstream text;
  text << std::ifstream(output).rdbuf();
  const std::string line =
      "\nJACK lost MIDI in LostMidiCases.FailsWithANote: the JACK server reported 2 late cycle(s) (xruns) while this "
      "test ran, and drops what a late client wrote in them\n";
  EXPECT_EQ(text.str().find(line) != std::string::npos, verdict.namesTheLoss) << text.str();
  std::remove(output.c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, TestMainVerdict, testing::ValuesIn(kVerdicts),
                         [](const testing::TestParamInfo<Verdict>& info) { return info.param.name; });

}  // namespace
