/*
 * Reads a PNG through decodePng into a PngFile, and turns a decoding failure into
 * std::runtime_error carrying the decoder's message.
 */
#include <stdexcept>

#include "DecodedPng.h"
#include "Picture.h"

PngFile readPng(const std::string& path) {
  DecodedPng decoded = decodePng(path);
  if (!decoded.ok) throw std::runtime_error(decoded.error);
  PngFile file;
  // PNG colour type 2 is truecolour without alpha.
  file.rgbWithoutAlpha = decoded.colourType == 2;
  file.bitDepth = decoded.bitDepth;
  file.picture.width = static_cast<int>(decoded.width);
  file.picture.height = static_cast<int>(decoded.height);
  file.picture.pixels = std::move(decoded.pixels);
  return file;
}
