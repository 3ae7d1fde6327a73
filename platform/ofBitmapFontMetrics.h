#pragma once
// The built-in bitmap font's metrics, in pixels, defined here only: the font converter, the
// text layout, the replayer's glyph atlas, the frame damage and the tests all take them from
// here. The glyphs are Debian's 8x14 VGA console font, one byte a row; rows 0-10 of a cell lie
// above the baseline, 11-13 below it.
constexpr int kBitmapFontGlyphWidth = 8;
constexpr int kBitmapFontCellHeight = 14;
// From a cell's top row down to the baseline.
constexpr int kBitmapFontAscent = 11;
// From one line's baseline to the next; each line's position is truncated to whole pixels.
constexpr float kBitmapFontLineHeight = 13.6f;
// A tab advances to the next multiple of this many characters.
constexpr int kBitmapFontTabColumns = 8;
