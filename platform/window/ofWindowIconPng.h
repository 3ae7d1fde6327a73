#pragma once
// The bytes of packaging/icons/midicanvas.png, copied into the build by CMake.
#include <cstddef>

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;
