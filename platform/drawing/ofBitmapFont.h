#pragma once
// Called on the event thread (ofLayoutBitmapString: any thread).
// Text in the built-in bitmap font (its metrics are in ofBitmapFontMetrics.h).
#include <string>
#include <vector>

#include "ofBitmapFontMetrics.h"

struct ofBitmapGlyphPlacement {
  unsigned char glyph;
  int left;  // the cell's left edge
  int top;   // the cell's top edge, kBitmapFontAscent pixels above the line's baseline
};

// Where each glyph of text goes when the first line's baseline starts at (x, y): each character
// advances a glyph's width; a line feed returns to x and moves down a line's height (each line's
// position truncated to whole pixels); a tab advances to the next tab stop; other bytes below 32
// and bytes from 128 up are skipped.
std::vector<ofBitmapGlyphPlacement> ofLayoutBitmapString(const std::string& text, float x, float y);

// Draws the glyphs in the current colour, with no background behind them.
void ofDrawBitmapString(const std::string& text, float x, float y, float z = 0);
