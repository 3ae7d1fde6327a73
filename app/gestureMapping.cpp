/*
 * Converts pointer positions to MIDI values. Only the note is unclamped, so a y past the height
 * gives a note below 24.
 */
#include "gestureMapping.h"

#include "ofMath.h"

int noteFromHeight(int y, int height) {
  return static_cast<int>(ofMap(static_cast<float>(y), 0, static_cast<float>(height), 96, 24));
}

int modulationFromX(int x, int width) {
  return static_cast<int>(ofMap(static_cast<float>(x), 0, static_cast<float>(width), 0, 127, true));
}

int bendFromDrag(int pressY, int y) {
  // Example: 10 pixels above the press gives 8 * 10 + 8192 = 8272.
  return static_cast<int>(ofClamp(static_cast<float>(8 * (pressY - y)), -8192, 8191) + 8192);
}
