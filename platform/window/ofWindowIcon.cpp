/*
 * Decodes the program's built-in PNG into 8-bit RGBA pixels with libpng's in-memory reader and
 * hands them to GLFW as the window's single icon; either decoding step failing logs one warning
 * and leaves the icon as it was.
 */
#include "ofWindowIcon.h"

#include <GLFW/glfw3.h>
#include <png.h>

#include <vector>

#include "ofLog.h"
#include "ofWindowIconPng.h"

void ofSetWindowIcon(GLFWwindow* window) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize)) {
    ofLogWarning("ofWindow") << "the window's icon cannot be decoded: " << image.message;
    return;
  }
  // Set before the buffer is sized, because PNG_IMAGE_SIZE follows the chosen format: four bytes a
  // pixel here.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    ofLogWarning("ofWindow") << "the window's icon cannot be decoded: " << image.message;
    png_image_free(&image);
    return;
  }
  const GLFWimage icon{static_cast<int>(image.width), static_cast<int>(image.height), pixels.data()};
  glfwSetWindowIcon(window, 1, &icon);
}
