/*
 * Keeps the strokes in one render target. allocate sizes and clears it. dot and segment draw
 * opaque black into it, each between begin and end. putBack writes returned pixels into it, and
 * draw puts it on the screen. Every method except width and height checks that it runs on the
 * thread that constructed the canvas.
 */
#include "canvas.h"

#include <utility>

// The constructing thread becomes the owner that every later check compares against.
Canvas::Canvas() { appThread_.bindToThisThread(); }

void Canvas::allocate(int width, int height) {
  OF_CHECK_THREAD(appThread_, "Canvas::allocate");
  canvas_.allocate(width, height, OF_FBO_RGBA, 0);
  clear();
}

void Canvas::clear() {
  OF_CHECK_THREAD(appThread_, "Canvas::clear");
  canvas_.begin();
  ofClear(255, 255, 255, 0);
  canvas_.end();
}

void Canvas::dot(int x, int y, int strokeWidth) {
  OF_CHECK_THREAD(appThread_, "Canvas::dot");
  canvas_.begin();
  ofFill();
  ofSetColor(0, 0, 0, 255);
  // The radius uses integer division: width 3 gives radius 1, and width 12 gives 6.
  ofDrawCircle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(strokeWidth / 2));
  canvas_.end();
}

void Canvas::segment(int fromX, int fromY, int toX, int toY, int strokeWidth) {
  OF_CHECK_THREAD(appThread_, "Canvas::segment");
  canvas_.begin();
  ofSetColor(0, 0, 0, 255);
  ofSetLineWidth(static_cast<float>(strokeWidth));
  ofDrawLine(static_cast<float>(fromX), static_cast<float>(fromY), static_cast<float>(toX), static_cast<float>(toY));
  // With width 3 the radius is 3 / 2 - 1 = 0, and with width 12 it is 5.
  ofDrawCircle(static_cast<float>(fromX), static_cast<float>(fromY), static_cast<float>(strokeWidth / 2 - 1));
  canvas_.end();
}

void Canvas::putBack(std::vector<unsigned char> bgra) {
  OF_CHECK_THREAD(appThread_, "Canvas::putBack");
  canvas_.drawPixelsBGRA(std::move(bgra));
}

void Canvas::draw() const {
  OF_CHECK_THREAD(appThread_, "Canvas::draw");
  canvas_.draw(0, 0);
}

const ofFbo& Canvas::pixelSource() const {
  OF_CHECK_THREAD(appThread_, "Canvas::pixelSource");
  return canvas_;
}

int Canvas::width() const { return static_cast<int>(canvas_.getWidth()); }

int Canvas::height() const { return static_cast<int>(canvas_.getHeight()); }
