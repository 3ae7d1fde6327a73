#pragma once
// Called on the thread that made the app.
// The status line: one short text in the top-left corner for a fixed number of frames. Its
// end is also the clock of the keyboard's selection modes, which the app keeps.
#include <string>

#include "ofThreadCheck.h"

class StatusLine {
public:
  // Frames a text stays: shown before a frame's update, it is drawn in 200 frames and gone in
  // the 201st.
  static constexpr int kDuration = 200;

  StatusLine();

  // Replaces any text shown at once and starts the count again from the full duration.
  void show(const std::string& text);
  // The frame's countdown: true in the frame in which the text disappears.
  [[nodiscard]] bool tick();
  // The text in black with the bitmap font, while it is shown.
  void draw() const;

  bool visible() const { return statusVisible; }
  const std::string& text() const { return statusText; }
  int framesLeft() const { return statusFramesLeft; }

private:
  ofThreadOwner appThread_{"the thread that made the app"};
  std::string statusText;
  bool statusVisible = false;
  int statusFramesLeft = 0;
  int statusDuration = kDuration;
};
