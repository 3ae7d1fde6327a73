#pragma once
// The window and the frame loop over GLFW.
#include <memory>

#include "ofBaseApp.h"

enum ofWindowMode {
  OF_WINDOW,      // a hidden window of the requested size (tests); shown as it is
  OF_FULLSCREEN   // a hidden window at the primary monitor's current size, shown full screen and
                  // borderless on the first frame without changing the video mode
};

// Creates the window hidden, with an OpenGL 2.1 context current and vertical sync on.
// On failure (no display, no OpenGL 2.1, no framebuffer objects) prints one line and exits
// with status 1.
void ofSetupOpenGL(int width, int height, ofWindowMode mode);

// Runs the loop: setup once, then each frame update, (first frame) show, draw, swap, input.
// Escape (after keyPressed has seen 27) or closing the window ends it; then the app's exit
// hook runs, the app is destroyed, and the window is closed.
void ofRunApp(std::unique_ptr<ofBaseApp> app);

// The window's size in pixels; already the monitor's size before the window is shown.
int ofGetWidth();
int ofGetHeight();

// What the loop does before each draw hook: viewport on the whole window, a view with one
// unit a pixel (origin top-left, y down), the window cleared to (60, 60, 60).
void ofPrepareFrame();
