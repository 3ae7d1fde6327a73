#include "ofDisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ofLog.h"
#include "ofTemporaryFiles.h"

namespace {

// Enough to deliver the note-off and close the port (the MIDI output waits two seconds at most).
constexpr auto kEndingBound = std::chrono::milliseconds(3000);

void (*endProgram)() = nullptr;
std::thread::id eventThread;
std::atomic<bool> ending{false};

[[noreturn]] void stopHere() {
  for (;;) pause();
}

[[noreturn]] void exitNow() {
  ofFlushLog();
  // Not exit(): the render thread is stopped inside Xlib, and the program's statics (the window
  // and its render thread among them) cannot be taken down in order.
  _exit(1);
}

// Xlib exits the process when this returns, so it never does.
int onConnectionLost(Display* display) {
  if (std::this_thread::get_id() != eventThread || ending.exchange(true)) {
    // Xlib holds this connection's lock for the handler; the event thread shares the
    // connection the render thread wakes it through, and must get on to its own end.
    XUnlockDisplay(display);
    stopHere();
  }
  std::fputs("midicanvas: the connection to the display was lost\n", stderr);
  std::thread([] {
    std::this_thread::sleep_for(kEndingBound);
    ofRemoveTemporariesInFlight();
    std::fputs("midicanvas: gave up ending in order\n", stderr);
    exitNow();
  }).detach();
  if (endProgram) endProgram();
  exitNow();
}

}  // namespace

void ofOnDisplayLoss(void (*endNow)()) {
  endProgram = endNow;
  eventThread = std::this_thread::get_id();
  XSetIOErrorHandler(onConnectionLost);
}
