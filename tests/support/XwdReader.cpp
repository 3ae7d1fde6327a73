// The xwd format: a header of 25 big-endian 32-bit fields and the window name, a colour map of
// 12-byte entries, then the rows of pixels in the byte order the header names.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Picture.h"

namespace {

// Indices into the header's fields in file order. Only the fields up to kColourCount are named;
// the rest, up to 25, are read but unused.
enum Field {
  kHeaderSize, kFileVersion, kPixmapFormat, kPixmapDepth, kPixmapWidth, kPixmapHeight, kXOffset, kByteOrder,
  kBitmapUnit, kBitmapBitOrder, kBitmapPad, kBitsPerPixel, kBytesPerLine, kVisualClass, kRedMask, kGreenMask,
  kBlueMask, kBitsPerRgb, kColormapEntries, kColourCount, kFieldCount = 25
};

constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kTrueColour = 4;
constexpr std::size_t kColourEntrySize = 12;

std::uint32_t bigEndian(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Shifts the masked bits down to bit 0: with mask 0xFF0000, pixel 0xAABBCC gives 0xAA. An empty
// mask gives 0, and an 8-bit mask gives 0 to 255.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  return static_cast<std::uint8_t>((pixel & mask) >> shift);
}

}  // namespace

Picture readXwd(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Every header field needs its four bytes before anything is read; a missing or unreadable file
  // gives empty data and fails here.
  if (data.size() < kFieldCount * 4) throw std::runtime_error(path + ": too short for an xwd header");
  std::uint32_t h[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) h[i] = bigEndian(&data[static_cast<std::size_t>(i) * 4]);
  if (h[kFileVersion] != 7 || h[kPixmapFormat] != kZPixmap || h[kVisualClass] != kTrueColour) {
    throw std::runtime_error(path + ": not a true-colour ZPixmap xwd dump");
  }
  const std::uint32_t bytesPerPixel = h[kBitsPerPixel] / 8;
  if (h[kBitsPerPixel] != 32 && h[kBitsPerPixel] != 24) {
    throw std::runtime_error(path + ": " + std::to_string(h[kBitsPerPixel]) + " bits per pixel");
  }
  Picture picture;
  picture.width = static_cast<int>(h[kPixmapWidth]);
  picture.height = static_cast<int>(h[kPixmapHeight]);
  // Pixels start after the header, whose size includes the window name, and one 12-byte entry per
  // colour.
  const std::size_t start = h[kHeaderSize] + std::size_t(h[kColourCount]) * kColourEntrySize;
  // Rows are bytesPerLine apart, and that stride is what the size is checked against.
  if (data.size() < start + std::size_t(h[kBytesPerLine]) * h[kPixmapHeight]) {
    throw std::runtime_error(path + ": fewer pixels than the header promises");
  }
  // Byte order 1 is most significant byte first (MSBFirst).
  const bool mostSignificantFirst = h[kByteOrder] == 1;
  picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    const unsigned char* row = &data[start + std::size_t(y) * h[kBytesPerLine]];
    for (int x = 0; x < picture.width; ++x) {
      const unsigned char* p = row + std::size_t(x) * bytesPerPixel;
      std::uint32_t value = 0;
      for (std::uint32_t i = 0; i < bytesPerPixel; ++i) {
        // Builds the value most significant byte first: 24-bit pixel bytes CC BB AA in
        // least-significant-first order give 0xAABBCC.
        const std::uint32_t byte = p[mostSignificantFirst ? i : bytesPerPixel - 1 - i];
        value = value << 8 | byte;
      }
      picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] = {
          channel(value, h[kRedMask]), channel(value, h[kGreenMask]), channel(value, h[kBlueMask])};
    }
  }
  return picture;
}
