#pragma once
// Pictures for the save queue without a GL context: pixels at hand, handed over at once as a
// read-back that ran, or held until the test hands them over, as the render thread's come a
// frame later.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofPixelSource.h"
#include "ofSnapshotQueue.h"
#include "snapshotFixtures.h"

// The program's name pattern for its pictures.
inline constexpr const char* kPictureName = "IMG %Y-%m-%d %H-%M-%S";

// Reads its pixels into the buffer it is given, as a render target does, and notes the size
// of each buffer it was given.
class PixelsAtHand : public ofPixelSource {
public:
  // `bgra` need not fill width x height: a source may misstate its size.
  PixelsAtHand(int width, int height, std::vector<unsigned char> bgra)
      : width_(width), height_(height), bgra_(std::move(bgra)) {}
  explicit PixelsAtHand(const TestCanvas& canvas) : PixelsAtHand(canvas.width, canvas.height, canvas.bgra) {}

  int getPixelWidth() const override { return width_; }
  int getPixelHeight() const override { return height_; }
  void readPixelsBGRA(std::vector<unsigned char> buffer, PixelsReceiver receiver) const override {
    buffersGiven_.push_back(buffer.size());
    buffer.assign(bgra_.begin(), bgra_.end());
    receiver(std::move(buffer));
  }
  const std::vector<std::size_t>& buffersGiven() const { return buffersGiven_; }

private:
  int width_;
  int height_;
  std::vector<unsigned char> bgra_;
  mutable std::vector<std::size_t> buffersGiven_;
};

// Keeps every read asked of it until the test brings the pixels.
class HeldPixels : public ofPixelSource {
public:
  HeldPixels(int width, int height) : width_(width), height_(height) {}
  // A read never brought gets no pixels, so that the queue is not left waiting for them.
  ~HeldPixels() override {
    while (!waiting_.empty()) bring({});
  }
  HeldPixels(const HeldPixels&) = delete;
  HeldPixels& operator=(const HeldPixels&) = delete;

  int getPixelWidth() const override { return width_; }
  int getPixelHeight() const override { return height_; }
  void readPixelsBGRA(std::vector<unsigned char>, PixelsReceiver receiver) const override {
    waiting_.push_back(std::move(receiver));
  }
  std::size_t readsWaiting() const { return waiting_.size(); }
  // Hands `bgra` to the oldest read still waiting.
  void bring(std::vector<unsigned char> bgra) {
    PixelsReceiver receiver = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    receiver(std::move(bgra));
  }

private:
  int width_;
  int height_;
  mutable std::vector<PixelsReceiver> waiting_;
};

// A companion file made by `writer`; no writer, nothing to write.
class WrittenCompanion final : public ofSnapshotCompanion {
public:
  using Writer = std::function<void(ofByteSink&)>;
  explicit WrittenCompanion(Writer writer, std::string extension = ".mid")
      : writer_(std::move(writer)), extension_(std::move(extension)) {}

  // The companion whose file holds `text`; none when `text` is empty.
  static std::unique_ptr<ofSnapshotCompanion> holding(const std::string& text) {
    if (text.empty()) return std::make_unique<WrittenCompanion>(nullptr);
    return std::make_unique<WrittenCompanion>([text](ofByteSink& out) {
      out.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    });
  }

  std::string extension() const override { return extension_; }
  bool empty() const override { return !writer_; }
  void write(ofByteSink& out) const override { writer_(out); }

private:
  Writer writer_;
  std::string extension_;
};
