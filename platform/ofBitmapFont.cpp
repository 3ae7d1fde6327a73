/*
 * Draws text in the built-in 8x14 console font. ofLayoutBitmapString turns a string into one
 * placement per printable byte. ofDrawBitmapString draws each placement as a quad cut from a
 * single alpha atlas, which is built from ofBitmapFontGlyphs on first use. The atlas is kept in
 * one static texture name, so it belongs to whichever OpenGL context is current at the first draw.
 */
#include "ofBitmapFont.h"

#include <GL/glew.h>

#include "ofBitmapFontGlyphs.h"
#include "ofGraphics.h"
#include "ofStyle.h"

namespace {

constexpr int kGlyphWidth = 8;
constexpr int kCellHeight = 14;
constexpr int kAscent = 11;
constexpr float kLineHeight = 13.6f;
constexpr int kTabColumns = 8;
constexpr int kAtlasColumns = 16;
constexpr int kAtlasWidth = kAtlasColumns * kGlyphWidth;
// The 256 glyphs form 16 rows of 16 cells, so the atlas is 128 by 224 texels.
constexpr int kAtlasHeight = 256 / kAtlasColumns * kCellHeight;

// One alpha texture with every glyph, so a text of any length is a single draw call.
GLuint atlasTexture() {
  static GLuint texture = 0;
  if (texture) return texture;
  static unsigned char alpha[kAtlasHeight][kAtlasWidth];
  for (int g = 0; g < 256; ++g) {
    const int left = g % kAtlasColumns * kGlyphWidth;
    const int top = g / kAtlasColumns * kCellHeight;
    for (int row = 0; row < kCellHeight; ++row) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        // Bit 7 is the leftmost pixel, so column 0 tests 0x80 and column 7 tests 0x01.
        const bool on = ofBitmapFontGlyphs[g][row] & (0x80 >> col);
        alpha[top + row][left + col] = on ? 255 : 0;
      }
    }
  }
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kAtlasWidth, kAtlasHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

std::vector<ofBitmapGlyphPlacement> ofLayoutBitmapString(const std::string& text, float x, float y) {
  std::vector<ofBitmapGlyphPlacement> placements;
  placements.reserve(text.size());
  int line = 0;
  int column = 0;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // A newline starts the next line back at x and restarts the column count at 0.
    if (byte == '\n') {
      ++line;
      column = 0;
    } else if (byte == '\t') {
      // From column 3 a tab goes to 8; from column 8 it goes to 16.
      column = (column / kTabColumns + 1) * kTabColumns;
    } else if (byte >= 32 && byte < 128) {
      const int baseline = static_cast<int>(y + line * kLineHeight);
      placements.push_back({byte, static_cast<int>(x) + column * kGlyphWidth, baseline - kAscent});
      ++column;
    }
  }
  return placements;
}

void ofDrawBitmapString(const std::string& text, float x, float y, float z) {
  const auto placements = ofLayoutBitmapString(text, x, y);
  if (placements.empty()) return;
  ofBindDrawingSurface();
  const ofColor& c = ofGetStyle().color;
  glColor4ub(c.r, c.g, c.b, c.a);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, atlasTexture());
  // Modulate keeps the style colour and multiplies its alpha by the texel's 0 or 255, so only lit
  // pixels show.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBegin(GL_QUADS);
  for (const auto& p : placements) {
    // For 'A' (65) the cell is in column 1, row 4, so u0 = 8/128 = 0.0625 and v0 = 56/224 = 0.25.
    const float u0 = static_cast<float>(p.glyph % kAtlasColumns * kGlyphWidth) / kAtlasWidth;
    const float v0 = static_cast<float>(p.glyph / kAtlasColumns * kCellHeight) / kAtlasHeight;
    const float u1 = u0 + static_cast<float>(kGlyphWidth) / kAtlasWidth;
    const float v1 = v0 + static_cast<float>(kCellHeight) / kAtlasHeight;
    const float l = static_cast<float>(p.left), t = static_cast<float>(p.top);
    glTexCoord2f(u0, v0); glVertex3f(l, t, z);
    glTexCoord2f(u1, v0); glVertex3f(l + kGlyphWidth, t, z);
    glTexCoord2f(u1, v1); glVertex3f(l + kGlyphWidth, t + kCellHeight, z);
    glTexCoord2f(u0, v1); glVertex3f(l, t + kCellHeight, z);
  }
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}
