/*
 * Encodes a BGRA picture as an 8-bit RGB PNG in memory with libpng. ofEncodePng checks the input,
 * sizes one row buffer and sets up libpng with callbacks that share an EncoderState. onPngWrite
 * appends to the result's bytes, and onPngError keeps the message and jumps back into encodeRows,
 * which then returns false. encodeRows converts and writes the picture row by row; on failure the
 * partial output is dropped and the message becomes the error.
 */
#include "ofPngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <new>

namespace {

struct EncoderState {
  std::vector<unsigned char>* out;
  // Zeroed when made and filled with at most 255 characters, so it stays terminated.
  char message[256];
};

// libpng reports errors by calling this and expects it not to return; the message is kept
// for the caller before jumping back into encodeRows.
void onPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<EncoderState*>(png_get_error_ptr(png));
  std::strncpy(state->message, message, sizeof state->message - 1);
  png_longjmp(png, 1);
}

// Writing a picture we built ourselves raises no warning worth showing a performer.
void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<EncoderState*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    state->out->insert(state->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // Called outside the catch block, so that libpng's jump back does not leave from within a
  // handler.
  if (!grown) png_error(png, "out of memory for the encoded picture");
}

void onPngFlush(png_structp) {}

int filterMask(ofPngFilter filter) {
  switch (filter) {
    case ofPngFilter::none: return PNG_FILTER_NONE;
    case ofPngFilter::sub: return PNG_FILTER_SUB;
    case ofPngFilter::up: return PNG_FILTER_UP;
    case ofPngFilter::average: return PNG_FILTER_AVG;
    case ofPngFilter::paeth: return PNG_FILTER_PAETH;
    // Lets libpng choose among all five filters for each row.
    case ofPngFilter::adaptive: return PNG_ALL_FILTERS;
  }
  // A value outside the enum falls back to no filtering.
  return PNG_FILTER_NONE;
}

int zlibStrategy(ofPngStrategy strategy) {
  switch (strategy) {
    case ofPngStrategy::standard: return Z_DEFAULT_STRATEGY;
    case ofPngStrategy::filtered: return Z_FILTERED;
    case ofPngStrategy::rle: return Z_RLE;
    case ofPngStrategy::huffmanOnly: return Z_HUFFMAN_ONLY;
  }
  return Z_DEFAULT_STRATEGY;
}

// Kept apart from ofEncodePng so that no local of the function holding the setjmp changes
// after it: after a longjmp such locals would have indeterminate values.
bool encodeRows(png_structp png, png_infop info, const unsigned char* bgra, int width, int height,
                const ofPngSettings& settings, unsigned char* row) {
  // Nonzero when onPngError has jumped back here.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, settings.compressionLevel);
  png_set_compression_strategy(png, zlibStrategy(settings.strategy));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filterMask(settings.filter));
  png_write_info(png, info);
  // Source rows hold 4 bytes a pixel and the PNG row holds 3: for two pixels B0 G0 R0 A0 B1 G1 R1
  // A1 the row becomes R0 G0 B0 R1 G1 B1, with alpha dropped.
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const unsigned char* source = bgra + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x, source += 4) {
      row[3 * x + 0] = source[2];
      row[3 * x + 1] = source[1];
      row[3 * x + 2] = source[0];
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

ofPngEncoding ofEncodePng(const unsigned char* bgra, int width, int height, const ofPngSettings& settings) {
  ofPngEncoding result;
  if (bgra == nullptr || width <= 0 || height <= 0) {
    result.error = "no pixels to encode";
    return result;
  }
  std::vector<unsigned char> row;
  try {
    // For a width of 3840 this is 11520 bytes. It is allocated before libpng is set up, so running
    // out of memory here needs no cleanup.
    row.resize(static_cast<size_t>(width) * 3);
  } catch (const std::bad_alloc&) {
    result.error = "out of memory for a row of the picture";
    return result;
  }

  EncoderState state{&result.png, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    result.error = "out of memory for the PNG encoder";
    return result;
  }
  png_set_write_fn(png, &state, onPngWrite, onPngFlush);
  result.ok = encodeRows(png, info, bgra, width, height, settings, row.data());
  // Frees both structures on success and on failure alike.
  png_destroy_write_struct(&png, &info);
  if (!result.ok) {
    // Bytes written before the failure are discarded.
    result.png.clear();
    result.error = state.message;
  }
  return result;
}
