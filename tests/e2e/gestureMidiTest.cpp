// The MIDI of a whole gesture, byte for byte, on the start port and channel, then after F3 F3
// (the next channel) and after F2 F2 (the next port). On the 1366x768 screen the press at
// half height gives note 60 (3C), half width gives modulation 63 (3F); 100 pixels up bends
// to 8192 + 800 = 8992 (E0 20 46), 100 pixels down to 7392 (E0 60 39); x = 1000 gives
// modulation 92 (5C).
#include <gmock/gmock.h>

#include "MidicanvasTest.h"

using ::testing::ElementsAreArray;

namespace {

std::vector<std::string> gesture(const std::string& channelDigit) {
  const std::string c = channelDigit;
  return {"E" + c + " 00 40", "B" + c + " 01 3F", "9" + c + " 3C 64",  // press at (683, 384)
          "E" + c + " 20 46", "B" + c + " 01 3F",                      // drag to (683, 284)
          "E" + c + " 60 39", "B" + c + " 01 5C",                      // drag to (1000, 484)
          "8" + c + " 3C 64"};                                         // release
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

class GestureMidiTest : public MidicanvasTest {
protected:
  void playGesture() {
    press(683, 384);
    moveTo(683, 284);
    moveTo(1000, 484);
    release();
  }
};

TEST_F(GestureMidiTest, GesturePlaysOnPort1Channel1ThenOnTheNextChannelThenOnTheNextPort) {
  ASSERT_NO_FATAL_FAILURE(launch());
  playGesture();
  ASSERT_TRUE(waitForMidi(8));

  keys({"F3", "F3"});
  ASSERT_TRUE(waitForStatus("> MIDI CHANNEL : 2"));
  playGesture();
  ASSERT_TRUE(waitForMidi(16));

  keys({"F2", "F2"});
  // Port 1 is the receiver's in1; the next one wraps round to port 0, its in0.
  ASSERT_TRUE(waitForStatus("> CHANGED OUTPUT : e2e:in0"));
  playGesture();
  ASSERT_TRUE(waitForMidi(24));

  EXPECT_THAT(midiOn(1), ElementsAreArray(joined(gesture("0"), gesture("1"))));
  EXPECT_THAT(midiOn(0), ElementsAreArray(gesture("1")));
}
