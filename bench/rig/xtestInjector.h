#pragma once
// The performer's hand: pointer and key events made by the X server itself through the XTest
// extension, so the program receives them exactly as it receives a real mouse's. Each call
// returns once the server has processed the event (XSync), with the CLOCK_MONOTONIC time read
// right after: the moment the event exists for the program. A busy X server may hand the event
// to the program before it answers the XSync, so moveTo also says when the request was sent.
#include <cstdint>

typedef struct _XDisplay Display;

class XTestInjector {
public:
  // Connects to $DISPLAY. Throws std::runtime_error when there is no display or no XTest.
  XTestInjector();
  ~XTestInjector();
  XTestInjector(const XTestInjector&) = delete;
  XTestInjector& operator=(const XTestInjector&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  // The time after XSync; `requested`, when given, gets the time before the request went out.
  int64_t moveTo(int x, int y, int64_t* requested = nullptr);
  int64_t pressButton();
  int64_t releaseButton();
  // Press and release of the key that types the X keysym (XK_Return, XK_Escape).
  int64_t tapKey(unsigned long keysym);

  // Whether a mapped top-level window covers the whole screen.
  bool windowCoversScreen();

private:
  int64_t sync();

  Display* display_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// A stamp read late, after the injecting thread lost the processor to the renderer, would
// shorten the latency; realtime scheduling keeps it prompt. Gives the calling thread the lowest
// realtime priority, under JACK's and the program's MIDI thread, and not passed on to the
// programs the rig starts; without it, says so in one line that starts with `rigName`.
void raiseInjectorPriority(const char* rigName);
