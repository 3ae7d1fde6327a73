#pragma once
// The render thread only: the thread that made it; a debug build checks it.
// Plays recorded drawing commands onto OpenGL 2.1 fixed function. Lives on the render thread,
// with the GL context current; it owns every GL object behind the recorded ids (render
// targets, the font's texture).
//
// The state a command needs (surface, view, colour, line width) is set here and only here, and
// only where it differs from what is set already: a software renderer finishes all pending
// drawing whenever the framebuffer changes, so a run of commands on one surface binds it once.
#include <string>
#include <unordered_map>

#include "ofDrawCommands.h"
#include "ofFrameDamage.h"
#include "ofThreadCheck.h"

// How much of the window's drawing a replay does; drawing into render targets is always done.
struct ofWindowPass {
  enum Kind {
    All,
    None,     // the window keeps what it shows
    Clipped,  // only the pixels inside `region` of a window `height` tall change
  };
  Kind kind = All;
  ofPixelRect region;
  int height = 0;
};

class ofReplayer {
public:
  // Made on the render thread, which it belongs to from then on.
  ofReplayer();
  // Loads the GL entry points of the current context and sets the state every frame starts
  // from. "" when the context can draw everything, else what it lacks.
  std::string init();
  // Runs the commands in order; what they carried (pixels, deliveries) is used up.
  void replay(ofCommandList& commands, const ofWindowPass& pass = {});
  // Returns once everything replayed has been drawn.
  void finish();
  // Deletes every GL object; the context must still be current.
  void release();

private:
  struct Target {
    unsigned int framebuffer = 0;
    unsigned int texture = 0;
    unsigned int depthStencil = 0;
    int width = 0;
    int height = 0;
  };

  void run(ofCommand::Clear& command);
  void run(ofCommand::Line& command);
  void run(ofCommand::Circle& command);
  void run(ofCommand::Text& command);
  void run(ofCommand::DrawTarget& command);
  void run(ofCommand::DrawPixels& command);
  void run(ofCommand::CreateTarget& command);
  void run(ofCommand::DeleteTarget& command);
  void run(ofCommand::ReadBack& command);
  void run(ofCommand::Stall& command);

  // False when the command's surface does not exist (a target that failed or was deleted).
  bool useSurface(unsigned int surface);
  void clipWindow(bool clip);
  bool apply(const ofDrawState& state);
  const Target* findTarget(unsigned int id) const;
  // Deletes a render target's framebuffer, its depth and stencil buffer and its texture.
  static void deleteGlObjects(const Target& target);
  unsigned int fontTexture();

  std::unordered_map<unsigned int, Target> targets_;
  unsigned int boundSurface_ = 0;
  ofView view_{-1, -1, false};
  float lineWidth_ = -1;
  unsigned int fontTexture_ = 0;
  ofWindowPass pass_;
  bool scissor_ = false;
  ofThreadOwner renderThread_{"the render thread"};
};
