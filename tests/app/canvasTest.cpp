// Pen strokes on the canvas, read back from the render target.
#include <GLFW/glfw3.h>

#include "appFixture.h"

namespace {

using Canvas = AppTest;

TEST_F(Canvas, HasTheMonitorsSizeAndStartsTransparentWhite) {
  const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(app->canvas.getWidth(), mode->width);
  EXPECT_EQ(app->canvas.getHeight(), mode->height);
  PixelGrid pixels(app->canvas);
  EXPECT_EQ(pixels.countInk(), 0);
  EXPECT_EQ(pixels.at(0, 0), (Rgba{255, 255, 255, 0}));
  EXPECT_EQ(pixels.at(pixels.width() - 1, pixels.height() - 1), (Rgba{255, 255, 255, 0}));
}

struct Width {
  int key;
  int width;
  int dotRadius;
  int joinRadius;
};
const Width kWidths[] = {{'1', 3, 1, 0}, {'2', 6, 3, 2}, {'3', 9, 4, 3}, {'4', 12, 6, 5}};

class PenWidth : public AppTest, public testing::WithParamInterface<Width> {};

TEST_P(PenWidth, PressLeavesARoundDotOfHalfTheWidth) {
  app->keyPressed(GetParam().key);
  ASSERT_EQ(app->strokeWidth, GetParam().width);
  app->mousePressed(300, 200, 0);
  const int r = GetParam().dotRadius;
  EXPECT_EQ(PixelGrid(app->canvas).inkBounds(), (std::vector<int>{300 - r, 200 - r, 300 + r - 1, 200 + r - 1}));
}

// A width-3 press leaves a dot of radius 1; a wider segment started from it then shows its join
// circle behind its start, where the flat end of the wide line does not reach.
TEST_P(PenWidth, DragPutsTheJoinCircleAtTheSegmentsStart) {
  app->mousePressed(300, 200, 0);
  app->keyPressed(GetParam().key);
  app->mouseDragged(400, 200, 0);
  const int reach = std::max(1, GetParam().joinRadius);
  const PixelGrid pixels(app->canvas);
  EXPECT_EQ(pixels.inkBounds()[0], 300 - reach);
  EXPECT_TRUE(pixels.isInk(300 - reach, 199));
}

INSTANTIATE_TEST_SUITE_P(Widths, PenWidth, testing::ValuesIn(kWidths),
                         [](const testing::TestParamInfo<Width>& info) { return "w" + std::to_string(info.param.width); });

TEST_F(Canvas, SegmentsStartAtThePressThenAtEachDragPosition) {
  app->mousePressed(100, 100, 0);
  app->mouseDragged(200, 100, 0);
  app->mouseDragged(200, 300, 0);
  const PixelGrid pixels(app->canvas);
  for (int x = 101; x < 200; x += 7) EXPECT_TRUE(pixels.isInk(x, 100)) << x;
  for (int y = 101; y < 300; y += 7) EXPECT_TRUE(pixels.isInk(200, y)) << y;
  EXPECT_FALSE(pixels.isInk(150, 50)) << "nothing from the origin";
  EXPECT_FALSE(pixels.isInk(150, 200)) << "no segment straight from the press to the last position";
  EXPECT_EQ(pixels.inkBounds(), (std::vector<int>{99, 98, 200, 299}));
}

TEST_F(Canvas, OnlyTheLeftButtonDrawsWhenDragging) {
  for (int button : {1, 2, 3, 4}) {
    app->keyPressed(8);
    app->mousePressed(500, 300, button);
    const int dot = PixelGrid(app->canvas).countInk();
    EXPECT_EQ(dot, 4) << "every button's press leaves the dot";
    app->mouseDragged(600, 350, button);
    app->mouseDragged(650, 250, button);
    EXPECT_EQ(PixelGrid(app->canvas).countInk(), dot) << "button " << button;
    EXPECT_EQ(app->gesture.lastX, 650);
    app->mouseReleased(650, 250, button);
  }
}

TEST_F(Canvas, StrokesOutsideTheWindowKeepTheirInsidePart) {
  app->mousePressed(10, 10, 0);
  app->mouseDragged(-50, 10, 0);
  app->mouseDragged(-50, -4000, 0);
  const PixelGrid pixels(app->canvas);
  EXPECT_TRUE(pixels.isInk(0, 10));
  EXPECT_TRUE(pixels.isInk(5, 10));
}

TEST_F(Canvas, BackspaceClearsIt) {
  app->mousePressed(100, 100, 0);
  app->mouseDragged(300, 120, 0);
  app->keyPressed(8);
  EXPECT_EQ(PixelGrid(app->canvas).countInk(), 0);
  EXPECT_EQ(app->statusText, "> CANVAS CLEARED");
}

}  // namespace
