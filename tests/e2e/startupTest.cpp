// The first frame: a window over the whole screen at the screen's own size, greeting in the
// top-left corner, white everywhere else. Two screen sizes, neither of them 1920x1080.
#include "MidicanvasTest.h"

struct ScreenSize {
  int width;
  int height;
};

class StartupTest : public MidicanvasTest, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(StartupTest, FirstFrameGreetsOnAWhiteCanvasOverTheWholeScreen) {
  ASSERT_NO_FATAL_FAILURE(launch({GetParam().width, GetParam().height}));
  ASSERT_EQ(firstScreen.width, GetParam().width);
  ASSERT_EQ(firstScreen.height, GetParam().height);
  EXPECT_EQ(statusLineMismatch(firstScreen, "> STARTING"), "");
  EXPECT_TRUE(allPixelsOutside(firstScreen, statusLineArea("> STARTING"), kWhite));

  // The canvas reaches the far corner: a dot pressed there is drawn there.
  const int x = width() - 4, y = height() - 4;
  press(x, y);
  release();
  EXPECT_TRUE(waitForScreen("a dot in the bottom-right corner", [&](const Picture& p) { return p.at(x, y) == kBlack; }));
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, StartupTest, ::testing::Values(ScreenSize{1366, 768}, ScreenSize{800, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
