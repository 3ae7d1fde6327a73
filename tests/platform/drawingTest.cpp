// Drawing primitives, text and the render target, checked on real pixels read back from GL.
#include <gtest/gtest.h>

#include <string>

#include "glEnvironment.h"
#include "ofBitmapFont.h"
#include "ofBitmapFontGlyphs.h"
#include "ofBitmapFontMetrics.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

// Each test draws into a fresh 200×120 render target cleared to transparent white, so any pixel
// left unpainted reads {255, 255, 255, 0}.
class Drawing : public testing::Test {
protected:
  void SetUp() override {
    ensureTestWindow();
    target.allocate(200, 120);
    target.begin();
    ofClear(255, 255, 255, 0);
    target.end();
  }
  ofFbo target;
};

class FilledCircle : public Drawing, public testing::WithParamInterface<int> {};

// Pixel centres lie half a pixel off the integer coordinates, so a 20-gon of radius r around
// (cx, cy) covers exactly the columns and rows cx-r .. cx+r-1.
TEST_P(FilledCircle, CoversTheSquareOfItsRadius) {
  const int r = GetParam();
  target.begin();
  ofFill();
  ofSetColor(0, 0, 0, 255);
  ofDrawCircle(50, 40, static_cast<float>(r));
  target.end();
  PixelGrid pixels(target);
  // A zero radius paints nothing, so there are no ink bounds to compare.
  if (r == 0) {
    EXPECT_EQ(pixels.countInk(), 0);
    return;
  }
  // For r = 3 around (50, 40) the bounds are {47, 37, 52, 42}: six columns and six rows.
  EXPECT_EQ(pixels.inkBounds(), (std::vector<int>{50 - r, 40 - r, 50 + r - 1, 40 + r - 1}));
  const double area = 3.14159 * r * r;
  // The allowance scales with the area, and the +2 keeps the smallest radii within it: for r = 1
  // the area is about 3.14 and up to 2.63 pixels either way pass.
  EXPECT_NEAR(pixels.countInk(), area, area * 0.2 + 2);
}

INSTANTIATE_TEST_SUITE_P(Radii, FilledCircle, testing::Values(0, 1, 2, 3, 4, 5, 6));

// White and width 1 are set outside the target; the black, width 7 and no-fill set inside must all
// be undone by end().
TEST_F(Drawing, RenderTargetStoresTheTopRowFirstAndRestoresTheStyle) {
  ofSetColor(255, 255, 255, 255);
  ofSetLineWidth(1);
  target.begin();
  ofSetColor(0, 0, 0, 255);
  ofSetLineWidth(7);
  ofNoFill();
  // At y 0.5 the line runs through the centres of the drawing's top row, so ink in stored row 0,
  // and none in the last row, shows the top row is stored first.
  ofDrawLine(0, 0.5f, 10, 0.5f);
  target.end();
  EXPECT_EQ(ofGetStyle().color.r, 255);
  EXPECT_EQ(ofGetStyle().lineWidth, 1);
  EXPECT_TRUE(ofGetStyle().fill);
  PixelGrid pixels(target);
  EXPECT_TRUE(pixels.isInk(5, 0)) << "the line at the top of the drawing is the first row";
  EXPECT_FALSE(pixels.isInk(5, pixels.height() - 1));
  EXPECT_EQ(pixels.at(150, 100), (Rgba{255, 255, 255, 0}));
}

TEST_F(Drawing, RenderTargetDrawnIntoAnotherIsUprightAndTinted) {
  ofFbo source;
  source.allocate(200, 120);
  source.begin();
  ofClear(255, 255, 255, 0);
  ofSetColor(0, 0, 0, 255);
  ofDrawCircle(10, 10, 4);
  source.end();
  target.begin();
  ofClear(255, 0, 0, 255);
  ofSetColor(0, 0, 0, 255);
  source.draw(0, 0);
  target.end();
  PixelGrid pixels(target);
  EXPECT_EQ(pixels.at(10, 10), (Rgba{0, 0, 0, 255}));
  // Row 109 mirrors row 10 in a target 120 rows high, so a flipped copy would put the disc there
  // instead of leaving the red.
  EXPECT_EQ(pixels.at(10, 109), (Rgba{255, 0, 0, 255})) << "the transparent areas leave what was there";
}

struct LayoutCase {
  const char* name;
  std::string text;
  std::vector<std::vector<int>> glyphs;  // {glyph, left, top}
};

class BitmapLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(BitmapLayout, PlacesCellsByTheMetrics) {
  std::vector<std::vector<int>> got;
  // With y = 20 a glyph's top lands at 9, and each glyph advances 8 pixels: 20, then 28.
  for (const auto& p : ofLayoutBitmapString(GetParam().text, 20, 20)) got.push_back({p.glyph, p.left, p.top});
  EXPECT_EQ(got, GetParam().glyphs);
}

// Tabs go to stops 64 pixels apart counted from x 20: after 'a' to 84, and after 'b' two tabs
// reach 148 and then 212. In the last case the bytes other than 0x7f give no glyph and no advance,
// while 0x7f is drawn as glyph 127.
INSTANTIATE_TEST_SUITE_P(
    Texts, BitmapLayout,
    testing::Values(LayoutCase{"Advance", "ab", {{'a', 20, 9}, {'b', 28, 9}}},
                    // Line feeds go down 13.6 pixels, each line truncated: 20, 33.6, 47.2 ... 101.6.
                    LayoutCase{"LineFeeds", "a\nb\n\n\n\n\nc", {{'a', 20, 9}, {'b', 20, 22}, {'c', 20, 90}}},
                    LayoutCase{"Tabs", "a\tb\t\tc", {{'a', 20, 9}, {'b', 84, 9}, {'c', 212, 9}}},
                    LayoutCase{"SkippedBytes", "a\r\x01\x7f\x80\xff" "b", {{'a', 20, 9}, {127, 28, 9}, {'b', 36, 9}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(Drawing, TextGlyphsAreTheFontsBitsInTheCurrentColour) {
  target.begin();
  ofSetColor(0, 0, 0, 255);
  ofDrawBitmapString(">A", 20, 20);
  target.end();
  PixelGrid pixels(target);
  for (int g = 0; g < 2; ++g) {
    const unsigned char glyph = g == 0 ? '>' : 'A';
    for (int row = 0; row < kBitmapFontCellHeight; ++row) {
      for (int col = 0; col < kBitmapFontGlyphWidth; ++col) {
        // A row byte holds eight pixels with the leftmost in its top bit: column 0 tests 0x80 and
        // column 7 tests 0x01.
        const bool on = ofBitmapFontGlyphs[glyph][row] & (0x80 >> col);
        const Rgba expected = on ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 0};
        ASSERT_EQ(pixels.at(20 + 8 * g + col, 9 + row), expected) << glyph << " row " << row << " col " << col;
      }
    }
  }
  // The total ink must equal the set bits of both glyphs' rows; a pixel painted outside the two
  // cells would make the count larger.
  EXPECT_EQ(pixels.countInk(), [] {
    int n = 0;
    for (int row = 0; row < kBitmapFontCellHeight; ++row)
      n += __builtin_popcount(ofBitmapFontGlyphs['>'][row]) + __builtin_popcount(ofBitmapFontGlyphs['A'][row]);
    return n;
  }()) << "nothing is drawn outside the cells";
}

}  // namespace
