#pragma once
// What the status line in the top-left corner shows, checked pixel by pixel against the 8x14
// console font the program draws with (read here from the font file itself): a one-line text
// whose baseline starts at (20, 20), glyph pixels black, every other pixel of the line's area
// light (the white or pale red background), and nothing after the text.
#include <string>

#include "Picture.h"

// "" when the picture shows exactly `text` on the status line, else what differs.
std::string statusLineMismatch(const Picture& picture, const std::string& text);
// True when no dark pixel is anywhere near the status line.
bool statusLineEmpty(const Picture& picture);

// The rectangle the status line checks cover, for tests that look at the rest of the screen.
struct Area {
  int x0, y0, x1, y1;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
Area statusLineArea(const std::string& text);
