/*
 * Works out, from the recorded commands alone, which part of the window differs from the last
 * presented frame. note() sorts each command: drawing into a render target widens that target's
 * pending rectangle, window drawing between frames makes the screen unknown, and window drawing
 * inside a frame becomes a WindowDraw record with its bounds. planFrame() compares these records
 * position by position with the previous frame's. It adds each shown target's pending changes,
 * shifted to where the target lands, and clips the result to pick Unchanged, Region or Whole. The
 * frame's records then become the shown ones.
 */
#include "ofFrameDamage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "ofBitmapFontMetrics.h"

namespace {

// Covers any surface: a command that touches every pixel.
constexpr int kFar = std::numeric_limits<int>::max() / 4;
// clippedTo() turns this into exactly the whole surface, which planFrame() then treats as a Whole
// frame.
constexpr ofPixelRect kEverything{-kFar, -kFar, kFar, kFar};

// Pixels beyond a shape's exact outline that rasterising may touch.
constexpr float kMargin = 2;

// Floors the near edges and ceils the far ones, plus one because right and bottom are exclusive.
// For example, a line from (10.5, 4) to (20, 4) of width 1 has margin 2.5 and gives {8, 1, 24, 8}.
ofPixelRect around(float left, float top, float right, float bottom, float margin) {
  return {static_cast<int>(std::floor(left - margin)), static_cast<int>(std::floor(top - margin)),
          static_cast<int>(std::ceil(right + margin)) + 1, static_cast<int>(std::ceil(bottom + margin)) + 1};
}

ofPixelRect offset(const ofPixelRect& r, float x, float y) {
  // Empty stays empty, and everything stays everything, so neither is shifted.
  if (r.empty()) return r;
  if (r == kEverything) return r;
  // A texel lands on the pixel below or beside its place when the offset has a fraction.
  const int dx = static_cast<int>(std::floor(x)), dy = static_cast<int>(std::floor(y));
  // For example, {0, 0, 10, 10} at (3.5, 2) floors to dx 3, dy 2 and gives {2, 1, 15, 14}.
  return {r.left + dx - 1, r.top + dy - 1, r.right + dx + 2, r.bottom + dy + 2};
}

bool sameState(const ofDrawState& a, const ofDrawState& b) {
  return a.surface == b.surface && a.view == b.view && a.color.r == b.color.r && a.color.g == b.color.g &&
         a.color.b == b.color.b && a.color.a == b.color.a && a.lineWidth == b.lineWidth;
}

bool sameGlyphs(const std::vector<ofBitmapGlyphPlacement>& a, const std::vector<ofBitmapGlyphPlacement>& b) {
  // The four-iterator form makes lists of different lengths unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& p, const auto& q) {
    return p.glyph == q.glyph && p.left == q.left && p.top == q.top;
  });
}

// The surface a command draws into; false for commands that draw nothing.
bool drawsInto(const ofDrawCommand& command, unsigned int& surface) {
  return std::visit(
      [&surface](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        // Creating or deleting a target reports the target itself, so note() handles these with
        // the target's own commands.
        if constexpr (std::is_same_v<T, ofCommand::CreateTarget> || std::is_same_v<T, ofCommand::DeleteTarget>) {
          surface = c.target;
          return true;
        } else if constexpr (std::is_same_v<T, ofCommand::ReadBack> || std::is_same_v<T, ofCommand::Stall>) {
          return false;
        } else {
          surface = c.state.surface;
          return true;
        }
      },
      command);
}

}  // namespace

void ofPixelRect::add(const ofPixelRect& other) {
  // Empty rectangles are skipped, so a default {} never pulls the union to the origin: {} plus {5,
  // 5, 8, 8} is {5, 5, 8, 8}, not {0, 0, 8, 8}.
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

ofPixelRect ofPixelRect::clippedTo(int width, int height) const {
  ofPixelRect r{std::max(left, 0), std::max(top, 0), std::min(right, width), std::min(bottom, height)};
  // For example, {-3, -3, 5, 5} clipped to 4x4 is {0, 0, 4, 4}. Any empty result becomes {}, so a
  // comparison with {} stays exact.
  return r.empty() ? ofPixelRect{} : r;
}

bool ofFrameDamage::WindowDraw::operator==(const WindowDraw& o) const {
  // A DrawPixels record on either side never equals anything, so its bounds are always damage.
  return !alwaysDiffers && !o.alwaysDiffers && kind == o.kind && sameState(state, o.state) && a == o.a &&
         b == o.b && c == o.c && d == o.d && fill == o.fill && to.r == o.to.r && to.g == o.to.g &&
         to.b == o.to.b && to.a == o.to.a && target == o.target &&
         sameGlyphs(glyphs, o.glyphs);
}

ofPixelRect ofFrameDamage::bounds(const ofDrawCommand& command) const {
  return std::visit(
      [this](const auto& c) -> ofPixelRect {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, ofCommand::Line>) {
          const float m = c.state.lineWidth / 2 + kMargin;
          return around(std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2), std::max(c.y1, c.y2), m);
        } else if constexpr (std::is_same_v<T, ofCommand::Circle>) {
          // Only a stroked outline reaches half a line width past the radius.
          const float m = c.radius + (c.fill ? 0 : c.state.lineWidth / 2) + kMargin;
          return around(c.x, c.y, c.x, c.y, m);
        } else if constexpr (std::is_same_v<T, ofCommand::Text>) {
          ofPixelRect r;
          for (const auto& p : c.glyphs) {
            // Each glyph's cell, widened by one pixel on every side.
            r.add({p.left - 1, p.top - 1, p.left + kBitmapFontGlyphWidth + 1, p.top + kBitmapFontCellHeight + 1});
          }
          return r;
        } else if constexpr (std::is_same_v<T, ofCommand::DrawTarget>) {
          const auto it = targets_.find(c.target);
          // A target that was never created has no known size, so it gets no bounds.
          if (it == targets_.end()) return {};
          return around(c.x, c.y, c.x + static_cast<float>(it->second.width), c.y + static_cast<float>(it->second.height), 1);
        } else if constexpr (std::is_same_v<T, ofCommand::ReadBack> || std::is_same_v<T, ofCommand::Stall>) {
          return {};
        } else {
          // Any other command, Clear among them, may touch every pixel.
          return kEverything;
        }
      },
      command);
}

void ofFrameDamage::changeTarget(unsigned int target, const ofPixelRect& bounds) {
  const auto it = targets_.find(target);
  if (it == targets_.end()) return;
  it->second.pending.add(bounds);
}

void ofFrameDamage::note(const ofDrawCommand& command, bool inFrame) {
  unsigned int surface = 0;
  if (!drawsInto(command, surface)) return;
  if (surface != 0) {
    if (const auto* create = std::get_if<ofCommand::CreateTarget>(&command)) {
      // A new target's content is all new, so the first time it is shown, its whole area on the
      // window is damage. Creating it again resets it the same way.
      targets_[create->target] = TargetState{create->width, create->height, kEverything};
    } else if (std::holds_alternative<ofCommand::DeleteTarget>(command)) {
      targets_.erase(surface);
    } else {
      changeTarget(surface, bounds(command));
    }
    return;
  }
  // Window drawing outside a frame is not in the comparison, so the next frame is planned whole.
  if (!inFrame) {
    screenKnown_ = false;
    return;
  }
  WindowDraw draw;
  // The variant's index keeps commands of different types from ever comparing equal.
  draw.kind = command.index();
  draw.bounds = bounds(command);
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, ofCommand::Clear>) {
          draw.state = c.state;
          draw.to = c.to;
        } else if constexpr (std::is_same_v<T, ofCommand::Line>) {
          draw.state = c.state;
          draw.a = c.x1, draw.b = c.y1, draw.c = c.x2, draw.d = c.y2;
        } else if constexpr (std::is_same_v<T, ofCommand::Circle>) {
          draw.state = c.state;
          draw.a = c.x, draw.b = c.y, draw.c = c.radius, draw.fill = c.fill;
        } else if constexpr (std::is_same_v<T, ofCommand::Text>) {
          draw.state = c.state;
          draw.glyphs = c.glyphs;
          draw.a = c.z;
        } else if constexpr (std::is_same_v<T, ofCommand::DrawTarget>) {
          draw.state = c.state;
          draw.target = c.target;
          draw.a = c.x, draw.b = c.y;
          const auto it = targets_.find(c.target);
          if (it != targets_.end()) {
            // The pending changes move to this frame's record, so they are counted once. A second
            // draw of the same target adds nothing new, but both placements read shownChanges_
            // later, so both get the change.
            shownChanges_[c.target].add(it->second.pending);
            it->second.pending = {};
          }
          targetsOnWindow_.push_back({c.target, c.x, c.y});
        } else if constexpr (std::is_same_v<T, ofCommand::DrawPixels>) {
          draw.state = c.state;
          draw.alwaysDiffers = true;
        }
      },
      command);
  frame_.push_back(std::move(draw));
}

void ofFrameDamage::noteBetweenFrames(const ofCommandList& commands) {
  for (const ofDrawCommand& command : commands) note(command, false);
}

ofFramePlan ofFrameDamage::planFrame(const ofCommandList& commands) {
  frame_.clear();
  shownChanges_.clear();
  targetsOnWindow_.clear();
  for (const ofDrawCommand& command : commands) note(command, true);

  ofFramePlan plan;
  // An empty frame keeps the previous size.
  plan.width = frame_.empty() ? width_ : frame_.front().state.view.width;
  plan.height = frame_.empty() ? height_ : frame_.front().state.view.height;
  bool whole = !screenKnown_ || plan.width != width_ || plan.height != height_;
  ofPixelRect damage;
  if (!whole) {
    // Running to the longer list makes commands added or dropped at the end count as damage.
    const std::size_t n = std::max(frame_.size(), shown_.size());
    for (std::size_t i = 0; i < n; ++i) {
      const bool inFrame = i < frame_.size(), wasShown = i < shown_.size();
      // A changed command damages both its old bounds (to repaint them) and its new ones. One
      // command inserted early shifts every later pair, which then all differ.
      if (inFrame && wasShown && frame_[i] == shown_[i]) continue;
      if (inFrame) damage.add(frame_[i].bounds);
      if (wasShown) damage.add(shown_[i].bounds);
    }
    for (const TargetOnWindow& t : targetsOnWindow_) damage.add(offset(shownChanges_[t.target], t.x, t.y));
    damage = damage.clippedTo(plan.width, plan.height);
    // Damage covering the whole window is planned as Whole.
    whole = damage == ofPixelRect{0, 0, plan.width, plan.height};
  }
  if (whole) {
    plan.kind = ofFramePlan::Whole;
    plan.region = {0, 0, plan.width, plan.height};
  } else if (damage.empty()) {
    plan.kind = ofFramePlan::Unchanged;
  } else {
    plan.kind = ofFramePlan::Region;
    plan.region = damage;
  }
  // The old shown records land in frame_, which the next planFrame() clears.
  shown_.swap(frame_);
  screenKnown_ = true;
  width_ = plan.width;
  height_ = plan.height;
  return plan;
}
