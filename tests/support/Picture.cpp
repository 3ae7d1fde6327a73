/*
 * Counts and measures runs of one colour through at(), which indexes without bounds checks, so all
 * coordinates must lie inside width by height.
 */
#include "Picture.h"

int Picture::count(Rgb colour, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
  }
  return n;
}

int Picture::verticalRun(Rgb colour, int x, int y) const {
  if (at(x, y) != colour) return 0;
  // Extends up and down while the colour holds: with the colour in rows 3 to 5, y = 4 gives 3.
  int top = y, bottom = y;
  while (top > 0 && at(x, top - 1) == colour) --top;
  while (bottom + 1 < height && at(x, bottom + 1) == colour) ++bottom;
  return bottom - top + 1;
}

int Picture::horizontalRun(Rgb colour, int x, int y) const {
  if (at(x, y) != colour) return 0;
  int left = x, right = x;
  while (left > 0 && at(left - 1, y) == colour) --left;
  while (right + 1 < width && at(right + 1, y) == colour) ++right;
  return right - left + 1;
}
