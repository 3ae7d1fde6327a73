/*
 * Checks a screenshot's status line pixel by pixel against the glyphs of a PSF1 console font,
 * loaded once and kept. A pixel inside the text's cells is inked when its glyph row has that
 * pixel's bit set; the check then counts glyph pixels that are not black and dark pixels anywhere
 * else in the area.
 */
#include "StatusLine.h"

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "ofBitmapFontMetrics.h"

namespace {

const char* const kFontPath = "/usr/share/consolefonts/Lat15-VGA14.psf.gz";
constexpr int kTextX = 20;
constexpr int kBaselineY = 20;
// Room around the text, so a text drawn a few pixels off, or a longer one, does not match.
constexpr int kMargin = 6;
// The area runs three cells past the text, so anything drawn after it counts as dark pixels
// outside the glyphs.
constexpr int kTrailingCells = 3;

using Glyph = std::array<unsigned char, kBitmapFontCellHeight>;

// PSF1: two magic bytes 36 04, a mode byte, the glyph height, then 256 glyphs of one byte a row.
const std::vector<Glyph>& font() {
  // A static local is built on the first call only; a missing file or a wrong header throws from
  // that call.
  static const std::vector<Glyph> glyphs = [] {
    gzFile file = gzopen(kFontPath, "rb");
    if (file == nullptr) throw std::runtime_error(std::string("cannot open the console font ") + kFontPath);
    unsigned char header[4];
    std::vector<Glyph> result(256);
    constexpr int kGlyphBytes = 256 * kBitmapFontCellHeight;
    // header[3] is the glyph height and must equal the cell height; the mode byte is not checked.
    const bool ok = gzread(file, header, 4) == 4 && header[0] == 0x36 && header[1] == 0x04 &&
                    header[3] == kBitmapFontCellHeight && gzread(file, result.data(), kGlyphBytes) == kGlyphBytes;
    gzclose(file);
    if (!ok) throw std::runtime_error(std::string("not an 8x14 PSF1 font: ") + kFontPath);
    return result;
  }();
  return glyphs;
}

bool dark(Rgb c) { return c.r < 128 && c.g < 128 && c.b < 128; }

bool inked(const std::string& text, int x, int y) {
  const int column = (x - kTextX) / kBitmapFontGlyphWidth;
  const int row = y - (kBaselineY - kBitmapFontAscent);
  // The x < kTextX test is needed because the division truncates toward zero, which would put x =
  // 15 in column 0.
  if (x < kTextX || column >= static_cast<int>(text.size()) || row < 0 || row >= kBitmapFontCellHeight) return false;
  const auto glyph = static_cast<unsigned char>(text[static_cast<std::size_t>(column)]);
  // With 8-pixel glyphs, x = 37 is column 2, bit 37 - 20 = 17, 17 % 8 = 1, so mask 0x40.
  return (font()[glyph][static_cast<std::size_t>(row)] & (0x80 >> ((x - kTextX) % kBitmapFontGlyphWidth))) != 0;
}

}  // namespace

Area statusLineArea(const std::string& text) {
  const int cells = static_cast<int>(text.size()) + kTrailingCells;
  return {kTextX - kMargin, kBaselineY - kBitmapFontAscent - kMargin, kTextX + cells * kBitmapFontGlyphWidth,
          kBaselineY - kBitmapFontAscent + kBitmapFontCellHeight + kMargin};
}

std::string statusLineMismatch(const Picture& picture, const std::string& text) {
  const Area area = statusLineArea(text);
  int wrongInk = 0, missingInk = 0;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      const Rgb c = picture.at(x, y);
      // Glyph pixels must be exactly black, while the others only need one channel at 128 or more,
      // so the pale red background passes.
      if (inked(text, x, y)) missingInk += c != kBlack;
      else wrongInk += dark(c);
    }
  }
  if (wrongInk == 0 && missingInk == 0) return "";
  return "the status line is not \"" + text + "\": " + std::to_string(missingInk) + " glyph pixels not black, " +
         std::to_string(wrongInk) + " dark pixels outside the glyphs";
}

// Forty spaces ink nothing, so any dark pixel in those 43 cells makes a mismatch.
bool statusLineEmpty(const Picture& picture) { return statusLineMismatch(picture, std::string(40, ' ')).empty(); }
