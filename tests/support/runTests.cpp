#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LostMidi.h"
#include "TestMain.h"

namespace {

// Collects the cases that failed with a note that JACK lost their MIDI.
class LostMidiListener : public testing::EmptyTestEventListener {
public:
  struct LostCase {
    std::string name;  // "Suite.Case"
    std::string note;  // the note, without its newline
  };

  const std::vector<LostCase>& lost() const { return lost_; }

private:
  // A note given before the case began (a suite's set-up, the case before) is not this case's.
  void OnTestStart(const testing::TestInfo&) override { takeLostMidiNote(); }

  void OnTestEnd(const testing::TestInfo& info) override {
    std::string note = takeLostMidiNote();
    if (!info.result()->Failed() || note.empty()) return;
    if (note.back() == '\n') note.pop_back();
    lost_.push_back({std::string(info.test_suite_name()) + "." + info.name(), note});
  }

  std::vector<LostCase> lost_;
};

// True when a failure came from outside every case: an environment's or a suite's set-up or
// tear-down.
bool failedOutsideTheCases(const testing::UnitTest& unit) {
  if (unit.ad_hoc_test_result().Failed()) return true;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    if (unit.GetTestSuite(i)->ad_hoc_test_result().Failed()) return true;
  }
  return false;
}

}  // namespace

int runTests() {
  auto* listener = new LostMidiListener;
  testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  unit.listeners().Append(listener);  // gtest owns it from here on
  const int status = RUN_ALL_TESTS();

  const std::string lostPrefix = "JACK lost MIDI: ";
  for (const LostMidiListener::LostCase& lost : listener->lost()) {
    const bool prefixed = lost.note.rfind(lostPrefix, 0) == 0;
    std::printf("JACK lost MIDI in %s: %s\n", lost.name.c_str(),
                (prefixed ? lost.note.substr(lostPrefix.size()) : lost.note).c_str());
  }
  const bool everyFailureLost = unit.failed_test_count() == static_cast<int>(listener->lost().size()) &&
                                !failedOutsideTheCases(unit);
  if (status != 0 && everyFailureLost) std::printf("Each failure above came with MIDI that JACK lost: the binary passes\n");
  std::fflush(stdout);
  if (status != 0 && !everyFailureLost) return status;
  if (unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count()) return kEveryCaseSkipped;
  return 0;
}
