#pragma once
// The render thread only.
// What a frame changes on the window, derived from the recorded commands alone, so that the
// render thread draws and presents only that: nothing when the frame equals the one on the
// screen, the changed rectangle when little changed, the whole window otherwise.
//
// The window's picture is made by its own commands (those whose surface is 0) in their order,
// reading render targets where they are drawn. So a window pixel differs from the last
// presented frame only if a window command that differs from the command at the same place in
// that frame covers it (the old one or the new one), or if it shows a part of a render target
// that has been drawn into since that target was last shown. Everything else replays to the
// same pixel, and the back buffer already holds it.
//
// Bounds are generous by a few pixels: redrawing a pixel that did not change is exact too.
#include <unordered_map>
#include <vector>

#include "ofDrawCommands.h"

// A rectangle of pixels, right and bottom exclusive, in drawing coordinates (origin top-left,
// y down).
struct ofPixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  void add(const ofPixelRect& other);
  ofPixelRect clippedTo(int width, int height) const;
  bool operator==(const ofPixelRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct ofFramePlan {
  enum Kind {
    Unchanged,  // the window shows this frame already: no window drawing, no present
    Region,     // only `region` changed
    Whole,      // draw and present the whole window
  };
  Kind kind = Whole;
  ofPixelRect region;
  // The window's size as the frame's commands draw it.
  int width = 0;
  int height = 0;
};

class ofFrameDamage {
public:
  // Notes the commands replayed between two frames: drawing into render targets, or (rarely)
  // onto the window itself, which the next frame then presents whole.
  void noteBetweenFrames(const ofCommandList& commands);
  // The plan for a frame about to be replayed, taken as presented from then on.
  ofFramePlan planFrame(const ofCommandList& commands);
  // The window no longer shows the last frame (uncovered, resized, or presented by a swap
  // that leaves the back buffer undefined): the next frame is presented whole.
  void forgetScreen() { screenKnown_ = false; }

private:
  struct TargetState {
    int width = 0;
    int height = 0;
    // Drawn into since it was last drawn onto the window, in its own pixels.
    ofPixelRect pending;
  };
  // A window command as far as its pixels go; what the render target it shows holds is
  // tracked apart, by what was drawn into it.
  struct WindowDraw {
    std::size_t kind = 0;
    ofDrawState state;
    float a = 0, b = 0, c = 0, d = 0;
    bool fill = false;
    ofColor to;
    unsigned int target = 0;
    std::vector<ofBitmapGlyphPlacement> glyphs;
    ofPixelRect bounds;
    bool alwaysDiffers = false;
    bool operator==(const WindowDraw& o) const;
  };
  struct TargetOnWindow {
    unsigned int target;
    float x, y;
  };

  void note(const ofDrawCommand& command, bool inFrame);
  void changeTarget(unsigned int target, const ofPixelRect& bounds);
  ofPixelRect bounds(const ofDrawCommand& command) const;

  std::unordered_map<unsigned int, TargetState> targets_;
  std::vector<WindowDraw> shown_;
  std::vector<WindowDraw> frame_;
  // Per target drawn in this frame: what changed in it since it was last shown.
  std::unordered_map<unsigned int, ofPixelRect> shownChanges_;
  std::vector<TargetOnWindow> targetsOnWindow_;
  bool screenKnown_ = false;
  int width_ = 0;
  int height_ = 0;
};
