#pragma once
// Made on the event thread, replayed on the render thread: a command goes over whole.
// The drawing commands that the event thread records and the render thread replays.
//
// Every drawing call of the toolkit becomes one command that carries, besides its own values,
// the surface it draws into, the view and the style in effect when it was recorded. The
// replay sets that state in one place, so the picture is what immediate drawing would have
// made, and no call site binds surfaces or sets colours itself.
//
// Resources are named by ids that the recording side hands out at once; the replay makes the
// GL objects behind them. Pixels travel moved, never copied.
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "ofBitmapFont.h"
#include "ofStyle.h"

// A view with one unit a pixel over a whole surface of width x height. With topRowFirst the
// surface's first stored row is the top of the drawing (render targets); otherwise the window
// convention, where the first stored row is the bottom.
struct ofView {
  int width = 0;
  int height = 0;
  bool topRowFirst = false;
  bool operator==(const ofView& o) const {
    return width == o.width && height == o.height && topRowFirst == o.topRowFirst;
  }
  bool operator!=(const ofView& o) const { return !(*this == o); }
};

// Where and how a command draws. surface 0 is the window, any other a render target's id.
struct ofDrawState {
  unsigned int surface = 0;
  ofView view;
  ofColor color;
  float lineWidth = 1;
};

// Hands read-back pixels to their owner exactly once: with the pixels when the read-back ran,
// or with none when it never could (no renderer, a target that failed), so that whoever
// waits for them always hears back.
class ofPixelsDelivery {
public:
  using Receiver = std::function<void(std::vector<unsigned char>)>;
  ofPixelsDelivery() = default;
  explicit ofPixelsDelivery(Receiver receiver) : receiver_(std::move(receiver)) {}
  ofPixelsDelivery(ofPixelsDelivery&& other) noexcept : receiver_(std::move(other.receiver_)) {
    other.receiver_ = nullptr;
  }
  ofPixelsDelivery& operator=(ofPixelsDelivery&& other) noexcept {
    if (this != &other) {
      deliver({});
      receiver_ = std::move(other.receiver_);
      other.receiver_ = nullptr;
    }
    return *this;
  }
  ~ofPixelsDelivery() { deliver({}); }

  void deliver(std::vector<unsigned char> pixels) {
    Receiver receiver = std::move(receiver_);
    receiver_ = nullptr;
    if (receiver) receiver(std::move(pixels));
  }

private:
  Receiver receiver_;
};

namespace ofCommand {

// Colour, depth and the unused stencil of the surface; state.view and colour are not used.
struct Clear {
  ofDrawState state;
  ofColor to;
};

struct Line {
  ofDrawState state;
  float x1, y1, x2, y2;
};

// A regular 20-gon with its first corner at angle 0.
struct Circle {
  ofDrawState state;
  bool fill;
  float x, y, radius;
};

struct Text {
  ofDrawState state;
  std::vector<ofBitmapGlyphPlacement> glyphs;
  float z;
};

// A render target's texels at (x, y) at its own size, tinted by state.color.
struct DrawTarget {
  ofDrawState state;
  unsigned int target;
  float x, y;
};

// width x height BGRA pixels, top row first, blended over the surface at (0, 0).
struct DrawPixels {
  ofDrawState state;
  int width, height;
  std::vector<unsigned char> bgra;
};

struct CreateTarget {
  unsigned int target;
  int width, height;
};

struct DeleteTarget {
  unsigned int target;
};

// The whole target as BGRA, top row first, into `buffer` (sized by the replay when it is not
// the right size), then handed on.
struct ReadBack {
  unsigned int target;
  std::vector<unsigned char> buffer;
  ofPixelsDelivery delivery;
};

// Holds the render thread up: lets tests play a renderer that falls behind.
struct Stall {
  int milliseconds;
};

}  // namespace ofCommand

using ofDrawCommand =
    std::variant<ofCommand::Clear, ofCommand::Line, ofCommand::Circle, ofCommand::Text, ofCommand::DrawTarget,
                 ofCommand::DrawPixels, ofCommand::CreateTarget, ofCommand::DeleteTarget, ofCommand::ReadBack,
                 ofCommand::Stall>;

using ofCommandList = std::vector<ofDrawCommand>;
