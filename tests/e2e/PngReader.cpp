/*
 * Reads a PNG file through libpng's simplified API into a Picture of 8-bit RGB pixels, also noting
 * whether the file itself was RGB without alpha and its bit depth; any failure throws naming the
 * path.
 */
#include <png.h>

#include <stdexcept>

#include "Picture.h"

PngFile readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error(path + ": " + image.message);
  }
  PngFile file;
  file.rgbWithoutAlpha = (image.format & PNG_FORMAT_FLAG_COLOR) != 0 && (image.format & PNG_FORMAT_FLAG_ALPHA) == 0;
  file.bitDepth = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0 ? 16 : 8;
  // The flags above must be read before this line overwrites the format, which makes libpng
  // convert whatever the file holds to 8-bit RGB.
  image.format = PNG_FORMAT_RGB;
  file.picture.width = static_cast<int>(image.width);
  file.picture.height = static_cast<int>(image.height);
  file.picture.pixels.resize(std::size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, file.picture.pixels.data(), 0, nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw std::runtime_error(path + ": " + reason);
  }
  return file;
}
