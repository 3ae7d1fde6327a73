#pragma once
// The pointer's gesture, as both halves of a pointer hook see it. Each hook updates it once,
// before its drawing half and its MIDI half run; neither half writes it, so neither can change
// what the other reads.

struct Gesture {
  // The latest press or drag position, in window pixels.
  int lastX = 0;
  int lastY = 0;
  // The position before it: where a drag's segment starts.
  int previousX = 0;
  int previousY = 0;
  // The height of the latest press: the reference of the bend.
  int pressY = 0;
  // From a press to the next release.
  bool penDown = false;

  void press(int x, int y) {
    previousX = lastX = x;
    previousY = lastY = y;
    pressY = y;
    penDown = true;
  }
  void drag(int x, int y) {
    previousX = lastX;
    previousY = lastY;
    lastX = x;
    lastY = y;
  }
  void release() { penDown = false; }
};
