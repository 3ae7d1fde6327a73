#pragma once
// Any thread: constant data.
// The 8x14 VGA console glyphs, generated at build time from Debian's console-setup-linux font.
// Row 0 is the top; rows 0-10 lie above the baseline, 11-13 below. Bit 7 is the leftmost pixel.
extern const unsigned char ofBitmapFontGlyphs[256][14];
