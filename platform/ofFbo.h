#pragma once
// An off-screen render target: an RGBA8 colour texture (one texel per pixel, no multisampling)
// with a depth-stencil buffer. Its first stored row is the top of the drawing.
// Needs a current OpenGL context with framebuffer objects for every call but the constructor.
#include <vector>

class ofFbo {
public:
  ofFbo() = default;
  ~ofFbo();
  ofFbo(const ofFbo&) = delete;
  ofFbo& operator=(const ofFbo&) = delete;

  // internalFormat is GL_RGBA (6408); samples must be 0.
  void allocate(int width, int height, int internalFormat = 0x1908, int samples = 0);
  float getWidth() const { return static_cast<float>(width_); }
  float getHeight() const { return static_cast<float>(height_); }

  // Makes it the drawing surface: saves the view and the whole style, then sets a view of
  // the target with one unit a pixel. end() restores both. Binds may nest.
  void begin();
  void end();

  // Draws the texels at (x, y) at the target's own size, tinted by the current colour and
  // blended over what is there.
  void draw(float x, float y) const;

  // The whole target as BGRA bytes, top row first. Bind it first (begin).
  void readPixelsBGRA(std::vector<unsigned char>& out) const;
  // Blends width*height BGRA pixels, top row first, over the target at (0, 0). Bind it first.
  void drawPixelsBGRA(const std::vector<unsigned char>& bgra) const;

private:
  void release();

  int width_ = 0;
  int height_ = 0;
  unsigned int texture_ = 0;
  unsigned int depthStencil_ = 0;
  unsigned int framebuffer_ = 0;
  std::vector<unsigned int> previousFramebuffers_;
};
