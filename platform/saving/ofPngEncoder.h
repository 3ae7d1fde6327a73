#pragma once
// Any thread (the snapshot queue's worker encodes).
// PNG encoding of a canvas read back from OpenGL: BGRA pixels in, an 8-bit RGB PNG out.
// Alpha is dropped, so the canvas's transparent white comes out white and its strokes black.
// Encodes into memory; writing the file is ofFileSaving's job.
#include <string>
#include <vector>

enum class ofPngFilter { none, sub, up, average, paeth, adaptive };
enum class ofPngStrategy { standard, filtered, rle, huffmanOnly };

// The defaults were chosen by measuring line drawings (black strokes on white) at 1920x1080
// and 3840x2160 against FreeImage's default PNG save (bench_snapshot --sweep). A line drawing
// is long runs of identical bytes, which zlib's RLE strategy finds without searching; filters
// only break those runs up. At 1920x1080 it took 10 ms for 48 KB where FreeImage took 42 ms for
// 49 KB, at 3840x2160 38 ms for 114 KB against 152 ms for 116 KB. Under RLE the level changes
// neither size nor time; the adaptive filters cost 3x the time and 14% in size.
struct ofPngSettings {
  int compressionLevel = 6;  // zlib level, 0 to 9; no effect under the RLE strategy
  ofPngFilter filter = ofPngFilter::none;
  ofPngStrategy strategy = ofPngStrategy::rle;
};

struct ofPngEncoding {
  bool ok = false;
  std::vector<unsigned char> png;  // the whole file when ok
  std::string error;               // libpng's or the allocator's message when not ok
};

// `bgra` holds width x height pixels of 4 bytes, top row first; the PNG's first row is the
// same top row. Never throws.
ofPngEncoding ofEncodePng(const unsigned char* bgra, int width, int height,
                          const ofPngSettings& settings = ofPngSettings());
