#pragma once
// Shared pieces of the snapshot tests: a scratch folder and a canvas with known strokes, and
// (from DecodedPng.h) reading a saved picture back.
#include <string>
#include <vector>

#include "DecodedPng.h"

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> listFolder(const std::string& folder);

void writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);

// A canvas as the frame loop reads it back: transparent white with black strokes along the
// top row, down the right edge, on the diagonal and as a dot at the bottom left, plus one
// red mark on the bottom row whose colour shows the channel order. Nothing in it is
// symmetric, so a flipped or mirrored picture differs.
struct TestCanvas {
  TestCanvas(int width, int height);
  Rgb expected(int x, int y) const;  // the colour the PNG must hold at (x, y)
  int width;
  int height;
  std::vector<unsigned char> bgra;
};
