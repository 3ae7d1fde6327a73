/*
 * Keeps up to capacity_ ready-made pixel buffers behind mutex_. take hands out one of exactly the
 * asked size, and giveBack keeps one while there is room. prepare makes one on maker_, a
 * low-priority thread that hands it in through giveBack, and the destructor joins maker_.
 */
#include "ofPixelBufferPool.h"

#include <system_error>

#include "ofLog.h"
#include "ofThreadPriority.h"

ofPixelBufferPool::ofPixelBufferPool(std::size_t capacity) : capacity_(capacity) {}

ofPixelBufferPool::~ofPixelBufferPool() {
  if (maker_.joinable()) maker_.join();
}

std::vector<unsigned char> ofPixelBufferPool::take(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->size() != bytes) continue;
    std::vector<unsigned char> buffer = std::move(*it);
    kept_.erase(it);
    return buffer;
  }
  return {};
}

void ofPixelBufferPool::giveBack(std::vector<unsigned char> buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!buffer.empty() && kept_.size() < capacity_) kept_.push_back(std::move(buffer));
}

void ofPixelBufferPool::prepare(std::size_t bytes) {
  // Assigning to a std::thread that is still joinable terminates the program, so the last maker is
  // joined first.
  if (maker_.joinable()) maker_.join();
  try {
    maker_ = std::thread([this, bytes] {
      // Touching the memory keeps a core busy for a while: the performance comes first.
      ofLowerThisThreadPriority();
      giveBack(std::vector<unsigned char>(bytes));
    });
  } catch (const std::system_error& error) {
    ofLogError("ofPixelBufferPool") << "no thread to make a pixel buffer ready, the first save makes its own: "
                                    << error.what();
  }
}
