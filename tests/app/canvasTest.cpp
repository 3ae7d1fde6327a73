// Pen strokes on the canvas, read back from the render target: the canvas itself, then the
// pointer and key hooks that draw on it.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "appFixture.h"
#include "canvas.h"

namespace {

// A canvas of the window's size, as the app allocates it, without the app.
class CanvasAlone : public testing::Test {
protected:
  void SetUp() override {
    ensureTestWindow();
    canvas.allocate(ofGetWidth(), ofGetHeight());
  }
  PixelGrid pixels() { return PixelGrid(canvas.pixelSource()); }

  Canvas canvas;
};

TEST_F(CanvasAlone, StartsTransparentWhite) {
  const PixelGrid cleared = pixels();
  EXPECT_EQ(cleared.countInk(), 0);
  EXPECT_EQ(cleared.at(0, 0), (Rgba{255, 255, 255, 0}));
  EXPECT_EQ(cleared.at(cleared.width() - 1, cleared.height() - 1), (Rgba{255, 255, 255, 0}));
}

struct Width {
  int key;
  int width;
  int dotRadius;
  int joinRadius;
};
const Width kWidths[] = {{'1', 3, 1, 0}, {'2', 6, 3, 2}, {'3', 9, 4, 3}, {'4', 12, 6, 5}};
std::string widthName(const testing::TestParamInfo<Width>& info) { return "w" + std::to_string(info.param.width); }

class CanvasPen : public CanvasAlone, public testing::WithParamInterface<Width> {};

TEST_P(CanvasPen, DotIsRoundWithHalfTheWidth) {
  canvas.dot(300, 200, GetParam().width);
  const int r = GetParam().dotRadius;
  EXPECT_EQ(pixels().inkBounds(), (std::vector<int>{300 - r, 200 - r, 300 + r - 1, 200 + r - 1}));
}

// A segment's join circle lies behind its start, where the flat end of the wide line does not
// reach; with width 3 its radius is 0 and the segment is the line alone.
TEST_P(CanvasPen, SegmentPutsTheJoinCircleAtItsStart) {
  canvas.segment(300, 200, 400, 200, GetParam().width);
  const PixelGrid drawn = pixels();
  if (GetParam().joinRadius == 0) {
    EXPECT_EQ(drawn.inkBounds()[0], 300);
    EXPECT_FALSE(drawn.isInk(299, 199));
  } else {
    EXPECT_EQ(drawn.inkBounds()[0], 300 - GetParam().joinRadius);
    EXPECT_TRUE(drawn.isInk(300 - GetParam().joinRadius, 199));
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, CanvasPen, testing::ValuesIn(kWidths), widthName);

TEST_F(CanvasAlone, StrokesOutsideItKeepTheirInsidePart) {
  canvas.segment(10, 10, -50, 10, 3);
  canvas.segment(-50, 10, -50, -4000, 3);
  const PixelGrid drawn = pixels();
  EXPECT_TRUE(drawn.isInk(0, 10));
  EXPECT_TRUE(drawn.isInk(5, 10));
}

TEST_F(CanvasAlone, ClearLeavesNothing) {
  canvas.dot(100, 100, 12);
  canvas.segment(100, 100, 300, 120, 12);
  canvas.clear();
  EXPECT_EQ(pixels().countInk(), 0);
}

// The pixels of a failed save go back under what was drawn since.
TEST_F(CanvasAlone, PutBackGoesUnderWhatWasDrawnSince) {
  canvas.dot(100, 100, 12);
  const int oneDot = pixels().countInk();
  std::vector<unsigned char> saved = canvas.pixelSource().readPixelsBGRAAndWait();
  canvas.clear();
  canvas.dot(500, 500, 12);
  canvas.putBack(std::move(saved));
  const PixelGrid drawn = pixels();
  EXPECT_TRUE(drawn.isInk(100, 100));
  EXPECT_TRUE(drawn.isInk(500, 500));
  EXPECT_EQ(drawn.countInk(), 2 * oneDot) << "the two dots, nothing more";
}

using CanvasOfTheApp = AppTest;

TEST_F(CanvasOfTheApp, HasTheMonitorsSize) {
  const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(app->getCanvas().width(), mode->width);
  EXPECT_EQ(app->getCanvas().height(), mode->height);
  EXPECT_EQ(canvasPixels().countInk(), 0);
}

// The digit keys set the width of the next dot and segment; strokes already drawn keep theirs.
TEST_F(CanvasOfTheApp, DigitKeysSetTheWidthOfTheNextDotAndSegment) {
  for (const Width& w : kWidths) {
    SCOPED_TRACE(w.width);
    app->keyPressed(OF_KEY_BACKSPACE);
    app->keyPressed(w.key);
    ASSERT_EQ(app->getStrokeWidth(), w.width);
    app->mousePressed(300, 200, 0);
    const int r = w.dotRadius;
    EXPECT_EQ(canvasPixels().inkBounds(), (std::vector<int>{300 - r, 200 - r, 300 + r - 1, 200 + r - 1}));
    app->mouseReleased(300, 200, 0);
  }
  // A width-3 press leaves a dot of radius 1; a wider segment started from it then shows its
  // join circle behind its start.
  for (const Width& w : kWidths) {
    SCOPED_TRACE(w.width);
    app->keyPressed(OF_KEY_BACKSPACE);
    app->keyPressed('1');
    app->mousePressed(300, 200, 0);
    app->keyPressed(w.key);
    app->mouseDragged(400, 200, 0);
    const int reach = std::max(1, w.joinRadius);
    const PixelGrid pixels = canvasPixels();
    EXPECT_EQ(pixels.inkBounds()[0], 300 - reach);
    EXPECT_TRUE(pixels.isInk(300 - reach, 199));
    app->mouseReleased(400, 200, 0);
  }
}

TEST_F(CanvasOfTheApp, SegmentsStartAtThePressThenAtEachDragPosition) {
  app->mousePressed(100, 100, 0);
  app->mouseDragged(200, 100, 0);
  app->mouseDragged(200, 300, 0);
  const PixelGrid pixels = canvasPixels();
  for (int x = 101; x < 200; x += 7) EXPECT_TRUE(pixels.isInk(x, 100)) << x;
  for (int y = 101; y < 300; y += 7) EXPECT_TRUE(pixels.isInk(200, y)) << y;
  EXPECT_FALSE(pixels.isInk(150, 50)) << "nothing from the origin";
  EXPECT_FALSE(pixels.isInk(150, 200)) << "no segment straight from the press to the last position";
  EXPECT_EQ(pixels.inkBounds(), (std::vector<int>{99, 98, 200, 299}));
}

TEST_F(CanvasOfTheApp, OnlyTheLeftButtonDrawsWhenDragging) {
  for (int button : {1, 2, 3, 4}) {
    app->keyPressed(8);
    app->mousePressed(500, 300, button);
    const int dot = canvasPixels().countInk();
    EXPECT_EQ(dot, 4) << "every button's press leaves the dot";
    app->mouseDragged(600, 350, button);
    app->mouseDragged(650, 250, button);
    EXPECT_EQ(canvasPixels().countInk(), dot) << "button " << button;
    EXPECT_EQ(app->getGesture().lastX, 650);
    app->mouseReleased(650, 250, button);
  }
}

TEST_F(CanvasOfTheApp, BackspaceClearsIt) {
  app->mousePressed(100, 100, 0);
  app->mouseDragged(300, 120, 0);
  app->keyPressed(8);
  EXPECT_EQ(canvasPixels().countInk(), 0);
  EXPECT_EQ(app->getStatusLine().text(), "> CANVAS CLEARED");
}

}  // namespace
