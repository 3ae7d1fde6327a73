/*
 * Lays text out in fixed cells and records it as one Text command that carries the current
 * surface, view and style.
 */
#include "ofBitmapFont.h"

#include "ofRecorder.h"

std::vector<ofBitmapGlyphPlacement> ofLayoutBitmapString(const std::string& text, float x, float y) {
  std::vector<ofBitmapGlyphPlacement> placements;
  placements.reserve(text.size());
  int line = 0;
  int column = 0;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\n') {
      ++line;
      column = 0;
    } else if (byte == '\t') {
      // For example, column 3 goes to 8 and column 8 goes to 16.
      column = (column / kBitmapFontTabColumns + 1) * kBitmapFontTabColumns;
    } else if (byte >= 32 && byte < 128) {
      // Truncated per line: with y 0, the third line's baseline is at 27, not 27.2.
      const int baseline = static_cast<int>(y + line * kBitmapFontLineHeight);
      placements.push_back({byte, static_cast<int>(x) + column * kBitmapFontGlyphWidth, baseline - kBitmapFontAscent});
      ++column;
    }
  }
  return placements;
}

void ofDrawBitmapString(const std::string& text, float x, float y, float z) {
  auto placements = ofLayoutBitmapString(text, x, y);
  // Text with nothing to draw records no command.
  if (placements.empty()) return;
  ofRecord(ofCommand::Text{ofRecordingState(), std::move(placements), z});
}
