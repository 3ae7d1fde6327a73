#pragma once
// Called on the event thread; a read-back's receiver runs on the render thread.
// An off-screen render target: an RGBA8 colour texture (one texel per pixel, no multisampling)
// with a depth-stencil buffer. Its first stored row is the top of the drawing.
// Its GL objects live on the render thread; every call here is recorded (ofRecorder.h) and
// returns at once.
#include <vector>

#include "ofPixelSource.h"

// The one colour format of a render target: 8 bits each of red, green, blue and alpha.
constexpr int OF_FBO_RGBA = 0x1908;  // GL_RGBA

class ofFbo : public ofPixelSource {
public:
  ofFbo() = default;
  ~ofFbo() override;
  ofFbo(const ofFbo&) = delete;
  ofFbo& operator=(const ofFbo&) = delete;

  // internalFormat must be OF_FBO_RGBA and samples 0.
  void allocate(int width, int height, int internalFormat = OF_FBO_RGBA, int samples = 0);
  float getWidth() const { return static_cast<float>(width_); }
  float getHeight() const { return static_cast<float>(height_); }
  int getPixelWidth() const override { return width_; }
  int getPixelHeight() const override { return height_; }

  // Makes it the drawing surface: saves the view and the whole style, then sets a view of
  // the target with one unit a pixel. end() restores both. Binds may nest.
  void begin();
  void end();

  // Draws the texels at (x, y) at the target's own size, tinted by the current colour and
  // blended over what is there.
  void draw(float x, float y) const;

  // Reads the whole target back once everything recorded before has been drawn, and hands
  // the pixels (BGRA, top row first) to `receiver` on the render thread, moved, not copied:
  // into `buffer` when it has the right size, else into one of its own. `receiver` always
  // runs, with no pixels when the read-back could not be made.
  void readPixelsBGRA(std::vector<unsigned char> buffer, PixelsReceiver receiver) const override;
  // The same, waiting for the pixels: for tests and tools, never for a frame.
  std::vector<unsigned char> readPixelsBGRAAndWait() const;
  // Blends width*height BGRA pixels, top row first, over the target at (0, 0), in the order
  // of the drawing around it, whichever surface is current.
  void drawPixelsBGRA(std::vector<unsigned char> bgra) const;

private:
  void release();

  unsigned int id_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<unsigned int> previousSurfaces_;
};
