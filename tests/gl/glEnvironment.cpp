/*
 * Opens, on first call, one full-screen 1920x1080 OpenGL window on the test display and closes it
 * once all tests are over; PixelGrid copies a frame buffer's pixels a single time and answers
 * pixel, ink-count and ink-bounds queries from that copy.
 */
#include "glEnvironment.h"

#include <gtest/gtest.h>

#include "TestDisplay.h"
#include "ofWindow.h"

namespace {

// Closes the window when the tests are over, before the process starts ending.
class CloseTheWindowAtTheEnd : public testing::Environment {
public:
  void TearDown() override { ofCloseWindow(); }
};

}  // namespace

void ensureTestWindow() {
  // The function-local static runs this setup once per process, however many tests call
  // ensureTestWindow.
  static const bool created = [] {
    useTestDisplay();
    ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
    testing::AddGlobalTestEnvironment(new CloseTheWindowAtTheEnd);
    return true;
  }();
  (void)created;
}

PixelGrid::PixelGrid(const ofFbo& fbo)
    : width_(static_cast<int>(fbo.getWidth())),
      height_(static_cast<int>(fbo.getHeight())),
      bgra_(fbo.readPixelsBGRAAndWait()) {}

Rgba PixelGrid::at(int x, int y) const {
  // Rows hold width_ pixels of four bytes each, so in a 10-wide grid pixel (2, 1) starts at byte
  // (1 * 10 + 2) * 4 = 48; the stored B, G, R, A order is turned into r, g, b, a.
  const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
  return {bgra_[i + 2], bgra_[i + 1], bgra_[i], bgra_[i + 3]};
}

int PixelGrid::countInk() const {
  int n = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) n += isInk(x, y);
  return n;
}

std::vector<int> PixelGrid::inkBounds() const {
  // Every bound starts at -1, so a grid without ink returns {-1, -1, -1, -1}; right and bottom
  // need no -1 check, since any x or y is larger.
  std::vector<int> b{-1, -1, -1, -1};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!isInk(x, y)) continue;
      if (b[0] < 0 || x < b[0]) b[0] = x;
      if (b[1] < 0 || y < b[1]) b[1] = y;
      if (x > b[2]) b[2] = x;
      if (y > b[3]) b[3] = y;
    }
  }
  return b;
}
