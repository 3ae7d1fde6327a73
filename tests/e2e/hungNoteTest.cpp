// No note is left hanging: every note-on gets exactly one note-off, on the port and channel it
// went to, whatever the performer does while the note sounds. Each case ends with a tap whose
// four messages come last on their port, so anything sent before the tap is known to be all.
// On the 1366x768 screen: a press at (683, 384) is note 60 (3C) with modulation 63 (3F); at
// (400, 300) note 67 (43), modulation 37 (25); at (900, 200) note 77 (4D), modulation 83 (53).
#include <gmock/gmock.h>

#include "MidicanvasTest.h"

using ::testing::ElementsAreArray;

class HungNoteTest;

struct HungNoteCase {
  const char* name;
  std::function<void(HungNoteTest&)> play;
  std::vector<std::string> port1;
  std::vector<std::string> port0;
};

void PrintTo(const HungNoteCase& c, std::ostream* os) { *os << c.name; }

class HungNoteTest : public MidicanvasTest, public ::testing::WithParamInterface<HungNoteCase> {
public:
  // The fixture's helpers, for the cases' scripts.
  using MidicanvasTest::keys;
  using MidicanvasTest::moveTo;
  using MidicanvasTest::press;
  using MidicanvasTest::release;
  void tap(int x, int y) {
    press(x, y);
    release();
  }
};

namespace {

const std::vector<HungNoteCase> kCases = {
    {"ChannelChangeWhileDownEndsTheNoteOnItsOwnChannel",
     [](HungNoteTest& t) {
       t.press(683, 384);
       t.keys({"F3", "F3"});
       t.release();
       t.tap(400, 300);
     },
     {"E0 00 40", "B0 01 3F", "90 3C 64", "80 3C 64",  //
      "E1 00 40", "B1 01 25", "91 43 64", "81 43 64"},
     {}},
    {"PortChangeWhileDownEndsTheNoteOnTheOldPortAndTheReleaseSendsNothing",
     [](HungNoteTest& t) {
       t.press(683, 384);
       t.keys({"F2", "F2"});
       t.release();
       t.tap(400, 300);
     },
     {"E0 00 40", "B0 01 3F", "90 3C 64", "80 3C 64"},
     {"E0 00 40", "B0 01 25", "90 43 64", "80 43 64"}},
    {"SecondPressEndsTheFirstNoteBeforeTheSecondStarts",
     [](HungNoteTest& t) {
       t.press(683, 384);
       t.moveTo(400, 300);
       t.press(400, 300, 3);
       t.release(3);
       t.release(1);
       t.tap(900, 200);
     },
     {"E0 00 40", "B0 01 3F", "90 3C 64",              // left press
      "E0 20 45", "B0 01 25",                          // drag 84 pixels up: 8192 + 672 = 8864
      "80 3C 64", "E0 00 40", "B0 01 25", "90 43 64",  // right press
      "80 43 64",                                      // right release; the left one sends nothing
      "E0 00 40", "B0 01 53", "90 4D 64", "80 4D 64"},
     {}},
};

}  // namespace

TEST_P(HungNoteTest, EveryNoteOnGetsExactlyOneNoteOff) {
  ASSERT_NO_FATAL_FAILURE(launch());
  GetParam().play(*this);
  ASSERT_TRUE(waitForMidi(GetParam().port1.size() + GetParam().port0.size()))
      << "port 1 got " << ::testing::PrintToString(midiOn(1)) << ", port 0 " << ::testing::PrintToString(midiOn(0));
  EXPECT_THAT(midiOn(1), ElementsAreArray(GetParam().port1));
  EXPECT_THAT(midiOn(0), ElementsAreArray(GetParam().port0));
}

INSTANTIATE_TEST_SUITE_P(WhileANoteSounds, HungNoteTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using QuitTest = MidicanvasTest;

TEST_F(QuitTest, QuittingWhileANoteSoundsEndsItBeforeThePortCloses) {
  ASSERT_NO_FATAL_FAILURE(launch());
  press(683, 384);
  ASSERT_TRUE(waitForMidi(3));
  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
  ASSERT_TRUE(waitForMidi(4));
  EXPECT_THAT(midiOn(1), ElementsAreArray({"E0 00 40", "B0 01 3F", "90 3C 64", "80 3C 64"}));
  EXPECT_THAT(midiOn(0), ::testing::IsEmpty());
}
