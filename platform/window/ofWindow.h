#pragma once
// Called on the event thread: the one that makes the window; a debug build checks it.
// The window and the frame loop over GLFW.
#include <memory>

#include "ofBaseApp.h"
#include "ofPresentCounts.h"

class ofFbo;

enum ofWindowMode {
  OF_WINDOW,      // a hidden window of the requested size (tests); shown as it is
  OF_FULLSCREEN   // a hidden window at the primary monitor's current size, shown full screen and
                  // borderless on the first frame without changing the video mode
};

// Makes the window and starts the render thread; the calling thread becomes the event thread.
// The window is made hidden, titled "midicanvas" (its X11 class too) with the program's icon;
// the render thread makes its OpenGL 2.1 context for it (vertical sync on) and has checked that
// it can draw before this returns. On failure (no display, no OpenGL 2.1, no framebuffer
// objects) prints one line and exits with status 1.
void ofSetupOpenGL(int width, int height, ofWindowMode mode);

// Runs the loop on the calling thread, the event thread, which calls every hook of the app:
// setup once; the key and pointer hooks as each event arrives; and, whenever the render
// thread has shown the last frame, the frame (ofRunFrame). The frame's drawing is recorded and
// replayed on the render thread, so input never waits for a frame.
// Escape (after keyPressed has seen 27) or closing the window ends it; then the app's exit
// hook runs, its drawing is replayed to the end, the app is destroyed, and the window closed.
void ofRunApp(std::unique_ptr<ofBaseApp> app);

// Replays what is recorded, ends the render thread and closes the window; ofRunApp does it on
// its way out. A program that draws without ofRunApp (tests, tools) must call it before it
// ends: the GL driver's own globals go at exit, and a render thread still drawing then would
// use them after they are gone.
void ofCloseWindow();

// The window's size in pixels; already the monitor's size before the window is shown.
int ofGetWidth();
int ofGetHeight();

// What the loop records before each draw hook: the window as the surface, a view of it with
// one unit a pixel (origin top-left, y down), the window cleared to (60, 60, 60).
void ofPrepareFrame();

// One frame of the loop: the update hook, (the loop's first frame) the window shown, then the
// draw hook over the prepared window, handed over to be shown. A `target` given stands in for the window (tests and tools read it back):
// the draw hook draws there, cleared as the window is, and nothing is shown.
void ofRunFrame(ofBaseApp& app, ofFbo* target = nullptr);

// The frames presented since the window was made; for tests and benchmarks.
ofPresentCounts ofGetPresentCounts();
