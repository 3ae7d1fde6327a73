#pragma once
// One hidden full-screen window with its OpenGL context for the whole test binary, on the
// binary's own X server of kTestScreenWidth x kTestScreenHeight.
#include <vector>

#include "TestDisplay.h"
#include "ofFbo.h"

// Creates the window on first use. ofSetupOpenGL exits with a clear line when there is no
// display or no usable OpenGL, so a broken machine fails loudly instead of hanging.
void ensureTestWindow();

struct Rgba {
  unsigned char r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A render target's pixels read back, top row first, once everything drawn before is replayed.
class PixelGrid {
public:
  explicit PixelGrid(const ofFbo& fbo);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba at(int x, int y) const;
  bool isInk(int x, int y) const { return at(x, y).a == 255 && at(x, y).r == 0; }
  int countInk() const;
  // The smallest rectangle around all ink, as {left, top, right, bottom} inclusive; all -1 if none.
  std::vector<int> inkBounds() const;

private:
  int width_, height_;
  std::vector<unsigned char> bgra_;
};
