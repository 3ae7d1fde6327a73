#pragma once
// The gesture-to-MIDI mapping: the values a pointer position gives.

// The note number at a press height y on a window h pixels high: 96 at the top, 60 in the
// middle, approaching 24 at the bottom.
int noteFromHeight(int y, int height);
// Controller 1 from the horizontal position: 0 at the left edge to 127 at the right, clamped.
int modulationFromX(int x, int width);
// Pitch bend from the vertical distance to the press: 8192 at the press height, 8 steps a pixel
// upwards, limited to 0..16383.
int bendFromDrag(int pressY, int y);
