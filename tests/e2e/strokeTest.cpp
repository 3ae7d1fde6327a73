// Strokes on screen: black along the pointer's path, as wide as the pen the digit keys chose,
// over a pale red background while the button is held and a white one after the release.
#include "MidicanvasTest.h"

namespace {

struct Pen {
  const char* key;
  int width;
};

const Pen kPens[] = {{"1", 3}, {"2", 6}, {"3", 9}, {"4", 12}};
constexpr int kLeft = 200;
constexpr int kRight = 1100;
constexpr int kFarX = 1300;
constexpr int kFarY = 740;

}  // namespace

using StrokeTest = MidicanvasTest;

TEST_F(StrokeTest, StrokeIsBlackWithThePensWidthOnPaleRedWhileHeldAndWhiteAfter) {
  ASSERT_NO_FATAL_FAILURE(launch());
  int y = 150;
  for (const Pen& pen : kPens) {
    SCOPED_TRACE(std::string("pen key ") + pen.key);
    keys({pen.key});
    ASSERT_TRUE(waitForStatus("> STROKE WIDTH : " + std::to_string(pen.width)));
    press(kLeft, y);
    moveTo(kRight, y);
    const auto held = waitForScreen("the stroke's far end drawn", [&](const Picture& p) { return p.at(kRight - 1, y) == kBlack; });
    ASSERT_TRUE(held);
    EXPECT_EQ(held->at(kFarX, kFarY), kPaleRed) << "background while the button is held";
    for (int x = kLeft; x < kRight; x += 50) {
      EXPECT_EQ(held->verticalRun(kBlack, x, y), pen.width) << "stroke thickness at x = " << x;
    }
    release();
    const auto after = waitForScreen("a white background after the release",
                                     [&](const Picture& p) { return p.at(kFarX, kFarY) == kWhite; });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->verticalRun(kBlack, (kLeft + kRight) / 2, y), pen.width) << "the stroke stays after the release";
    y += 150;
  }
}
