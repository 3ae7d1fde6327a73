/*
 * Implements the test helpers: a scratch folder made by mkdtemp and removed recursively when
 * destroyed, a sorted folder listing, whole-file text read and write, and a BGRA canvas with known
 * marks. The canvas constructor and expected() decide each pixel through the same isRedMark and
 * isInk tests, so the painted bytes and the colours a PNG must hold cannot disagree.
 */
#include "snapshotFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/mc-snapshot-XXXXXX";
  // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Errors are kept in error rather than thrown, so a missing or unreadable folder lists as empty.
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
        // In BGRA order byte 2 is red, so a swapped channel order would turn this mark blue.
        pixel[0] = 0, pixel[1] = 0, pixel[2] = 255, pixel[3] = 255;
      } else if (isInk(x, y, width, height)) {
        pixel[0] = 0, pixel[1] = 0, pixel[2] = 0, pixel[3] = 255;
      } else {
        // White with alpha 0; expected() wants plain white here, so the encoder must drop alpha
        // without darkening the colour.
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
