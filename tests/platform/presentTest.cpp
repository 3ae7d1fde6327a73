// What the render thread presents for the app's kind of frame (a clear, the canvas over the
// window, the status text): nothing for a frame equal to the one on the screen, the whole
// window when the background changes, and only the changed rectangle for a stroke where the
// window system can copy a part of the back buffer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "glEnvironment.h"
#include "ofBitmapFont.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofRecorder.h"
#include "ofStyle.h"
#include "ofWindow.h"

std::ostream& operator<<(std::ostream& out, const ofPresentCounts& c) {
  return out << c.whole << " whole, " << c.regions << " regions";
}

namespace {

struct Shown {
  bool penDown = false;
  std::string status;
};

class Presenting : public testing::Test {
protected:
  void SetUp() override {
    ensureTestWindow();
    canvas.allocate(ofGetWidth(), ofGetHeight());
    canvas.begin();
    ofClear(255, 255, 255, 0);
    canvas.end();
    // As in the app once it has drawn a status text: black stays the current colour, and the
    // canvas is drawn with it.
    ofSetColor(0, 0, 0, 255);
    // Whole frames enough for the swap to have been measured.
    for (int i = 0; i < 10; ++i) frame({i % 2 == 0, ""});
  }

  void frame(const Shown& shown) {
    ofPrepareFrame();
    const int g = shown.penDown ? 200 : 255;
    ofClear(255, g, g, 255);
    canvas.draw(0, 0);
    if (!shown.status.empty()) {
      ofSetColor(0, 0, 0, 255);
      ofDrawBitmapString(shown.status, 20, 20);
    }
    ofSubmitFrame();
    ofFinishDrawing();
  }

  // What the frame presented.
  ofPresentCounts presents(const Shown& shown) {
    const ofPresentCounts before = ofGetPresentCounts();
    frame(shown);
    const ofPresentCounts after = ofGetPresentCounts();
    return {after.whole - before.whole, after.regions - before.regions};
  }

  void stroke() {
    canvas.begin();
    ofSetColor(0, 0, 0, 255);
    ofSetLineWidth(3);
    ofDrawLine(100, 100, 300, 200);
    canvas.end();
  }

  ofFbo canvas;
};

constexpr ofPresentCounts kNothing{0, 0};
constexpr ofPresentCounts kWhole{1, 0};
#ifdef _WIN32
// WGL has no copy of a part of the back buffer: a changed frame is always swapped whole.
constexpr ofPresentCounts kRegion{1, 0};
#else
constexpr ofPresentCounts kRegion{0, 1};
#endif

TEST_F(Presenting, AFrameEqualToTheOneOnTheScreenPresentsNothing) {
  frame({});
  EXPECT_EQ(presents({}), kNothing);
  EXPECT_EQ(presents({}), kNothing);
}

TEST_F(Presenting, ThePressAndTheReleaseChangeTheBackgroundAndPresentTheWholeWindow) {
  frame({});
  EXPECT_EQ(presents({true, ""}), kWhole);
  EXPECT_EQ(presents({true, ""}), kNothing);
  EXPECT_EQ(presents({false, ""}), kWhole);
}

TEST_F(Presenting, AStrokeOrTheStatusTextPresentsOnlyTheirRectangle) {
  frame({});
  stroke();
  EXPECT_EQ(presents({}), kRegion);
  EXPECT_EQ(presents({}), kNothing);
  EXPECT_EQ(presents({false, "> STROKE WIDTH : 3"}), kRegion);
  EXPECT_EQ(presents({false, "> STROKE WIDTH : 3"}), kNothing);
  EXPECT_EQ(presents({}), kRegion);
}

}  // namespace
