#pragma once
// A saved picture read back with libpng, with the format its header declares.
#include <string>
#include <vector>

#include "Rgb.h"

struct DecodedPng {
  bool ok = false;
  std::string error;
  // From the IHDR chunk as stored in the file.
  unsigned width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<Rgb> pixels;  // converted to 8-bit RGB, top row first
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)]; }
};

DecodedPng decodePng(const std::string& path);
