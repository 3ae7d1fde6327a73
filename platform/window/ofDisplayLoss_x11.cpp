#include "ofDisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ofEndAtOnce.h"
#include "ofLog.h"
#include "ofTemporaryFiles.h"
// Last: it defines macros (min, max) that the C++ headers must not meet. XESetError is here.
#include <X11/Xlibint.h>

namespace {

// Enough to deliver the note-off and close the port (the MIDI output waits two seconds at most).
constexpr auto kEndingBound = std::chrono::milliseconds(3000);
// Enough for the note-offs to reach the receivers, one or two MIDI cycles.
constexpr auto kNoteOffBound = std::chrono::milliseconds(200);

void (*endProgram)() = nullptr;
void (*onLossElsewhere)() = nullptr;
std::thread::id eventThread;
std::atomic<bool> lost{false};
std::atomic<bool> endingOnEventThread{false};

[[noreturn]] void stopHere() {
  for (;;) pause();
}

[[noreturn]] void exitNow() {
  ofFlushLog();
  // Not exit(): a thread is stopped inside Xlib, and the program's statics (the window and its
  // render thread among them) cannot be taken down in order.
  _exit(1);
}

[[noreturn]] void giveUpAfterTheBound() {
  std::this_thread::sleep_for(kEndingBound);
  ofRunEndAtOnceSteps(kNoteOffBound);
  ofRemoveTemporariesInFlight();
  std::fputs("midicanvas: gave up ending in order\n", stderr);
  exitNow();
}

void noteLoss() {
  if (lost.exchange(true)) return;
  std::fputs("midicanvas: the connection to the display was lost\n", stderr);
  std::thread(giveUpAfterTheBound).detach();
}

// Once on the event thread: an end that meets the loss again stops there, and the bound ends it.
[[noreturn]] void endOnEventThread() {
  if (endingOnEventThread.exchange(true)) stopHere();
  if (endProgram) endProgram();
  exitNow();
}

// Called inside Xlib, which exits the process when its handler returns: it never does. Each
// connection belongs to one thread, so nothing else waits for the one held here.
[[noreturn]] void lose() {
  noteLoss();
  if (std::this_thread::get_id() == eventThread) endOnEventThread();
  if (onLossElsewhere) onLossElsewhere();
  stopHere();
}

int onConnectionLost(Display*) { lose(); }

int onProtocolError(Display*, xError*, XExtCodes*, int*) { lose(); }

}  // namespace

void ofOnDisplayLoss(void (*endNow)(), void (*lostElsewhere)()) {
  endProgram = endNow;
  onLossElsewhere = lostElsewhere;
  eventThread = std::this_thread::get_id();
  XSetIOErrorHandler(onConnectionLost);
}

bool ofDisplayLost() { return lost.load(); }

void ofEndOnLostDisplay() { endOnEventThread(); }

void ofTakeErrorsAsDisplayLoss(Display* display) {
  // Xlib offers every error of a connection to the error hooks of its extensions before the
  // handler of the whole process (which GLFW sets and resets around its own calls): an
  // extension of our own sees this connection's errors, and only its.
  XExtCodes* codes = XAddExtension(display);
  if (codes) XESetError(display, codes->extension, onProtocolError);
}
