#pragma once
// Any thread: a plain value.
// Frames the render thread has presented: whole, or as the rectangle they changed. A frame
// equal to the one on the screen presents nothing.
struct ofPresentCounts {
  unsigned long whole = 0;
  unsigned long regions = 0;
  bool operator==(const ofPresentCounts& o) const { return whole == o.whole && regions == o.regions; }
};
