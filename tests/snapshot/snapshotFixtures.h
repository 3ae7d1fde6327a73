#pragma once
// Shared pieces of the snapshot tests: a scratch folder, a canvas with known strokes, and
// reading a PNG file back with libpng.
#include <string>
#include <vector>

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

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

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

struct DecodedPng {
  bool ok = false;
  std::string error;
  // From the IHDR chunk as stored in the file.
  unsigned width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<unsigned char> rgb;  // top row first
  Rgb at(int x, int y) const;
};

DecodedPng decodePng(const std::string& path);
