#pragma once
// Asked on the event thread; the receiver runs on whichever thread has the pixels.
// A picture whose pixels are read later: its size is known now, its pixels come when they are
// ready, on whichever thread has them (a render target's on the render thread, once what was
// drawn before it is drawn).
#include <functional>
#include <vector>

class ofPixelSource {
public:
  using PixelsReceiver = std::function<void(std::vector<unsigned char>)>;

  virtual ~ofPixelSource() = default;

  virtual int getPixelWidth() const = 0;
  virtual int getPixelHeight() const = 0;
  // Hands the pixels (BGRA, top row first) to `receiver`, moved, not copied: into `buffer`
  // when it has the right size, else into one of its own. `receiver` always runs, once, with
  // no pixels when they could not be read.
  virtual void readPixelsBGRA(std::vector<unsigned char> buffer, PixelsReceiver receiver) const = 0;
};
