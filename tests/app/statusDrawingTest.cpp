// What a frame draws: the status line while it lasts, its glyphs and lines, the background.
#include "appFixture.h"
#include "ofBitmapFontGlyphs.h"
#include "ofBitmapFontMetrics.h"

namespace {

using StatusLine = AppTest;

// Counts the pixels that isInk reports in the 120 by 40 rectangle at the top left, where the
// status text is drawn; zero means no status is shown.
int inkInStatusCorner(const PixelGrid& pixels) {
  int n = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) n += pixels.isInk(x, y);
  return n;
}

// A status text lasts 200 ticks, so frame 200 still draws it and frame 201 is the first without
// it; the point (24, 16), which lies inside the text's area, is then plain white.
TEST_F(StatusLine, IsDrawnIn200FramesAndGoneInThe201st) {
  for (int i = 1; i <= 200; ++i) frame();
  EXPECT_GT(inkInStatusCorner(screenPixels()), 0) << "drawn in the 200th frame";
  frame();
  EXPECT_EQ(inkInStatusCorner(screenPixels()), 0);
  EXPECT_EQ(screenPixels().at(24, 16), (Rgba{255, 255, 255, 255}));
}

TEST_F(StatusLine, GlyphsSitWhereTheFontMetricsPutThem) {
  frame();
  const PixelGrid pixels = screenPixels();
  const std::string text = "> STARTING";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto glyph = static_cast<unsigned char>(text[i]);
    for (int row = 0; row < kBitmapFontCellHeight; ++row) {
      for (int col = 0; col < kBitmapFontGlyphWidth; ++col) {
        const bool on = ofBitmapFontGlyphs[glyph][row] & (0x80 >> col);
        const Rgba expected = on ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
        // Glyph i of the text starts at x = 20 + 8 * i and its top row is at y = 9, so 'S',
        // text[2], starts at x = 36; bit 0x80 >> col is the glyph's column col, with col 0 the
        // highest bit.
        ASSERT_EQ(pixels.at(20 + 8 * static_cast<int>(i) + col, 9 + row), expected)
            << "'" << text[i] << "' row " << row << " col " << col;
      }
    }
  }
}

TEST_F(StatusLine, HelpTextIsDrawnAsLinesGoingDown) {
  app->keyPressed(OF_KEY_F1);
  frame();
  const PixelGrid pixels = screenPixels();
  // "NUMPAD" on the seventh line: baseline 20 + 6 * 13.6 = 101.6, truncated to 101.
  const auto n = static_cast<unsigned char>('N');
  // The cell's top row at y = 90 lies 11 rows above the 101 baseline, the same offset as the
  // status line's top row at 9 above its baseline of 20.
  for (int row = 0; row < kBitmapFontCellHeight; ++row)
    for (int col = 0; col < kBitmapFontGlyphWidth; ++col)
      ASSERT_EQ(pixels.isInk(20 + col, 90 + row), (ofBitmapFontGlyphs[n][row] & (0x80 >> col)) != 0) << row;
}

TEST_F(StatusLine, BackgroundIsPaleRedWhileThePenIsDown) {
  frame();
  EXPECT_EQ(screenPixels().at(700, 500), (Rgba{255, 255, 255, 255}));
  // The background is checked at (700, 500), away from the pressed point, while the pressed point
  // itself must stay black.
  app->mousePressed(100, 600, 0);
  frame();
  EXPECT_EQ(screenPixels().at(700, 500), (Rgba{255, 200, 200, 255}));
  EXPECT_EQ(screenPixels().at(100, 600), (Rgba{0, 0, 0, 255})) << "strokes stay black over it";
  app->mouseReleased(100, 600, 0);
  frame();
  EXPECT_EQ(screenPixels().at(700, 500), (Rgba{255, 255, 255, 255}));
}

}  // namespace
