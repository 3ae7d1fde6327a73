#include "snapshotFixtures.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/mc-snapshot-XXXXXX";
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

namespace {

bool isRedMark(int x, int y, int width, int height) { return x >= width / 2 && x < width / 2 + 4 && y >= height - 2; }

bool isInk(int x, int y, int width, int height) {
  const bool topStroke = y < 3 && x < width / 2;
  const bool rightStroke = x >= width - 3 && y >= height / 4 && y < 3 * height / 4;
  const bool diagonal = std::abs(x - y) < 2;
  const bool dot = x >= 1 && x < 6 && y >= height - 6 && y < height - 1;
  return topStroke || rightStroke || diagonal || dot;
}

}  // namespace

TestCanvas::TestCanvas(int w, int h) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* pixel = &bgra[(static_cast<size_t>(y) * width + x) * 4];
      if (isRedMark(x, y, width, height)) {
        pixel[0] = 0, pixel[1] = 0, pixel[2] = 255, pixel[3] = 255;
      } else if (isInk(x, y, width, height)) {
        pixel[0] = 0, pixel[1] = 0, pixel[2] = 0, pixel[3] = 255;
      } else {
        pixel[0] = 255, pixel[1] = 255, pixel[2] = 255, pixel[3] = 0;
      }
    }
  }
}

Rgb TestCanvas::expected(int x, int y) const {
  if (isRedMark(x, y, width, height)) return {255, 0, 0};
  if (isInk(x, y, width, height)) return {0, 0, 0};
  return {255, 255, 255};
}

Rgb DecodedPng::at(int x, int y) const {
  const unsigned char* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {pixel[0], pixel[1], pixel[2]};
}

namespace {

unsigned bigEndian32(const std::string& bytes, size_t offset) {
  unsigned value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

}  // namespace

DecodedPng decodePng(const std::string& path) {
  DecodedPng decoded;
  const std::string bytes = readFile(path);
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
    decoded.error = image.message;
    return decoded;
  }
  image.format = PNG_FORMAT_RGB;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    decoded.error = image.message;
    png_image_free(&image);
    return decoded;
  }
  decoded.ok = true;
  return decoded;
}
