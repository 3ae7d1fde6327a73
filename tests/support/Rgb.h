#pragma once
// One 8-bit RGB pixel, as pictures are read back in the tests.
#include <cstdint>
#include <ostream>

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

static_assert(sizeof(Rgb) == 3, "pixels are read into Rgb arrays as packed bytes");
