/*
 * Reads a PNG file whole and takes the width, height, bit depth and colour type straight from the
 * IHDR bytes. It then decodes the pixels to 8-bit RGB with libpng's simplified API. Any failure
 * returns with ok false and the reason in error.
 */
#include "DecodedPng.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace {

// Reads four bytes as one big-endian number: 00 00 01 40 gives 320.
unsigned bigEndian32(const std::string& bytes, std::size_t offset) {
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

}  // namespace

DecodedPng decodePng(const std::string& path) {
  DecodedPng decoded;
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Signature (8), IHDR length (4), "IHDR" (4), then width, height, bit depth, colour type.
  if (bytes.size() < 26 || bytes.compare(12, 4, "IHDR") != 0) {
    decoded.error = "no IHDR chunk at the start of " + path;
    return decoded;
  }
  decoded.width = bigEndian32(bytes, 16);
  decoded.height = bigEndian32(bytes, 20);
  decoded.bitDepth = static_cast<unsigned char>(bytes[24]);
  decoded.colourType = static_cast<unsigned char>(bytes[25]);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    decoded.error = path + ": " + image.message;
    return decoded;
  }
  // The requested format is what libpng converts into, whatever the file holds. The zero stride in
  // the call below means rows are packed one after another.
  image.format = PNG_FORMAT_RGB;
  decoded.pixels.resize(std::size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
    decoded.error = path + ": " + image.message;
    png_image_free(&image);
    return decoded;
  }
  decoded.ok = true;
  return decoded;
}
