#pragma once
// Called on the thread that made the app.
// The canvas: the strokes live in a render target of their own, so the background can change
// colour under them and a snapshot reads the strokes alone. Everything drawn into it is
// opaque black; cleared, it is white with alpha 0, so only the strokes cover the background.
#include <vector>

#include "ofMain.h"
#include "ofThreadCheck.h"

class Canvas {
public:
  Canvas();

  // Allocates the target once, at the window's size, and clears it.
  void allocate(int width, int height);
  void clear();
  // A press's dot: a filled circle of radius strokeWidth / 2.
  void dot(int x, int y, int strokeWidth);
  // A drag's segment, with a circle of radius strokeWidth / 2 - 1 at its start that fills the
  // notch where two wide segments meet at an angle.
  void segment(int fromX, int fromY, int toX, int toY, int strokeWidth);
  // Puts the pixels of a picture whose save failed back under whatever was drawn since.
  void putBack(std::vector<unsigned char> bgra);
  // At (0, 0), at its own size, over what is on the screen.
  void draw() const;

  // What a snapshot reads: the strokes alone.
  const ofFbo& pixelSource() const;
  int width() const;
  int height() const;

private:
  ofThreadOwner appThread_{"the thread that made the app"};
  ofFbo canvas_;
};
