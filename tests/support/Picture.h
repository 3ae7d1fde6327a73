#pragma once
// A grid of 8-bit RGB pixels, top row first: what the screen showed or a saved picture holds.
#include <string>
#include <vector>

#include "Rgb.h"

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPaleRed{255, 200, 200};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
  // How many pixels of the rectangle [x0, x1) x [y0, y1) have the colour.
  int count(Rgb colour, int x0, int y0, int x1, int y1) const;
  int count(Rgb colour) const { return count(colour, 0, 0, width, height); }
  // The length of the run of `colour` through (x, y) along the column, 0 when (x, y) has another colour.
  int verticalRun(Rgb colour, int x, int y) const;
  int horizontalRun(Rgb colour, int x, int y) const;
};

// X's screen dump format (xwd), as `xwd -root` writes it for 24- and 32-bit true-colour screens.
// Throws std::runtime_error with the reason when the file is not such a dump.
Picture readXwd(const std::string& path);

struct PngFile {
  Picture picture;
  bool rgbWithoutAlpha = false;  // the file stores colour without an alpha channel
  int bitDepth = 0;
};
// Throws std::runtime_error with libpng's reason when the file cannot be read.
PngFile readPng(const std::string& path);
