#pragma once
// Its hooks are called on the event thread, the thread that runs the loop.
// The application base: the hooks the loop calls.

class ofBaseApp {
public:
  virtual ~ofBaseApp() = default;

  virtual void setup() {}
  virtual void update() {}
  virtual void draw() {}
  virtual void exit() {}

  // key: the normalised key code (see ofInput.h).
  virtual void keyPressed(int /*key*/) {}
  // Buttons: left 0, middle 1, right 2, extra 3 and 4. Positions in window pixels,
  // origin top-left, y down; may lie outside the window while a button is held.
  virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
  virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
  virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
};
