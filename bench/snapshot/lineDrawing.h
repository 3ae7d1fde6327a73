#pragma once
// A performer's line drawing as the canvas holds it: black pen strokes of widths 3 to 12 on
// transparent white, BGRA, top row first. The same seed gives the same drawing.
#include <vector>

// `strokes` pen strokes, each 30 to 120 pointer moves long.
std::vector<unsigned char> makeLineDrawing(int width, int height, int strokes, unsigned seed);

// Share of pixels covered by ink, 0 to 1.
double inkCoverage(const std::vector<unsigned char>& bgra);
