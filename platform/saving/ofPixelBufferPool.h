#pragma once
// Any thread: locked inside; prepare() makes its buffer on a thread of its own.
// Pixel buffers to read pictures back into. Touching fresh memory for the first time costs far
// more than reading the canvas into it (over 100 ms for a 3840x2160 picture here), so the
// buffers of saved pictures are kept and handed out again, one is made ready beside the caller
// before the first save, and a missing one is never made by whoever asks for it.
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class ofPixelBufferPool {
public:
  // Keeps at most `capacity` buffers.
  explicit ofPixelBufferPool(std::size_t capacity);
  // Waits for a buffer still being made.
  ~ofPixelBufferPool();
  ofPixelBufferPool(const ofPixelBufferPool&) = delete;
  ofPixelBufferPool& operator=(const ofPixelBufferPool&) = delete;

  // A kept buffer of exactly `bytes` bytes, or an empty one that the reader sizes itself.
  std::vector<unsigned char> take(std::size_t bytes);
  // Keeps `buffer` for a later take, while there is room.
  void giveBack(std::vector<unsigned char> buffer);
  // Makes a buffer of `bytes` bytes on a thread of its own and keeps it. A call while the last
  // one is still being made waits for it.
  void prepare(std::size_t bytes);

private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::vector<std::vector<unsigned char>> kept_;
  std::thread maker_;
};
