#pragma once
// Any thread: constant data.
// The VGA console glyphs, generated at build time from Debian's console-setup-linux font.
// Row 0 is the top; bit 7 is the leftmost pixel. Their metrics are in ofBitmapFontMetrics.h.
#include "ofBitmapFontMetrics.h"

extern const unsigned char ofBitmapFontGlyphs[256][kBitmapFontCellHeight];
