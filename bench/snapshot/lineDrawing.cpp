/*
 * Draws a repeatable pen drawing into a BGRA buffer. makeLineDrawing clears it to transparent
 * white, then walks each stroke as a chain of short segments whose heading wanders at random, and
 * drawSegment inks every pixel whose centre lies within half the pen width of a segment.
 * inkCoverage counts the pixels whose alpha is not zero.
 */
#include "lineDrawing.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

void setInk(std::vector<unsigned char>& bgra, int width, int x, int y) {
  // No bounds check here; drawSegment passes only coordinates inside its clamped box.
  unsigned char* pixel = &bgra[(static_cast<size_t>(y) * width + x) * 4];
  pixel[0] = pixel[1] = pixel[2] = 0;
  pixel[3] = 255;
}

// A segment of the given width with round ends, like the canvas's lines plus their joins.
void drawSegment(std::vector<unsigned char>& bgra, int width, int height, double x0, double y0, double x1,
                 double y1, double penWidth) {
  const double radius = penWidth / 2;
  // The capsule's bounding box, clamped to the image: a segment leaving the picture is drawn only
  // where it is visible.
  const int left = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - radius)));
  const int right = std::min(width - 1, static_cast<int>(std::ceil(std::max(x0, x1) + radius)));
  const int top = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - radius)));
  const int bottom = std::min(height - 1, static_cast<int>(std::ceil(std::max(y0, y1) + radius)));
  const double dx = x1 - x0, dy = y1 - y0;
  const double lengthSquared = dx * dx + dy * dy;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      // Distances are measured from the pixel centre, hence the 0.5.
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // The projection onto the segment is clamped to its ends, which gives the round caps; a
      // zero-length segment becomes a dot around x0, y0.
      const double t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0) : 0.0;
      const double ex = px - t * dx, ey = py - t * dy;
      // Pen width 3 gives radius 1.5: a centre 1 pixel off the line is inked, one 2 pixels off is
      // not.
      if (ex * ex + ey * ey <= radius * radius) setInk(bgra, width, x, y);
    }
  }
}

}  // namespace

std::vector<unsigned char> makeLineDrawing(int width, int height, int strokes, unsigned seed) {
  std::vector<unsigned char> bgra(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < bgra.size(); i += 4) {
    bgra[i] = bgra[i + 1] = bgra[i + 2] = 255;
    // Alpha 0 marks paper; ink sets it to 255, and inkCoverage looks only at alpha.
    bgra[i + 3] = 0;
  }
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Steps grow with the width, so at 3840 wide a stroke spans twice as many pixels; pen widths do
  // not scale.
  const double scale = width / 1920.0;
  const double penWidths[] = {3, 6, 9, 12};
  for (int stroke = 0; stroke < strokes; ++stroke) {
    double x = unit(random) * width, y = unit(random) * height;
    double heading = unit(random) * 2 * M_PI;
    // Raw generator output taken straight from the same engine, so pen width and move count still
    // follow from the seed.
    const double penWidth = penWidths[random() % 4];
    const int moves = 30 + static_cast<int>(random() % 90);
    for (int move = 0; move < moves; ++move) {
      // Each move turns the heading by at most 0.45 radians either way.
      heading += (unit(random) - 0.5) * 0.9;
      const double step = (4 + unit(random) * 16) * scale;
      const double nx = x + std::cos(heading) * step, ny = y + std::sin(heading) * step;
      drawSegment(bgra, width, height, x, y, nx, ny, penWidth);
      x = nx;
      y = ny;
    }
  }
  return bgra;
}

double inkCoverage(const std::vector<unsigned char>& bgra) {
  size_t ink = 0;
  for (size_t i = 3; i < bgra.size(); i += 4) ink += bgra[i] != 0;
  return static_cast<double>(ink) / static_cast<double>(bgra.size() / 4);
}
