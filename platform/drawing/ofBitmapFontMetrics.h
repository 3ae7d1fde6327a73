#pragma once
// The built-in bitmap font's metrics, in pixels: whatever lays out, draws or reads its glyphs
// (Debian's VGA console font, one byte a row) takes them from here.
constexpr int kBitmapFontGlyphWidth = 8;
constexpr int kBitmapFontCellHeight = 14;
// From a cell's top row down to the baseline.
constexpr int kBitmapFontAscent = 11;
// From one line's baseline to the next; each line's position is truncated to whole pixels.
constexpr float kBitmapFontLineHeight = 13.6f;
// A tab advances to the next multiple of this many characters.
constexpr int kBitmapFontTabColumns = 8;
