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

// The GLX extension's first error code on the render thread's connection; -1 without GLX.
int glxFirstError = -1;

// The errors that say the window is gone (destroyed by another client, xkill): core
// BadWindow and BadDrawable, and GLX's own errors for a drawable or window that is no more.
bool windowGone(const xError& error) {
  if (error.errorCode == BadWindow || error.errorCode == BadDrawable) return true;
  if (glxFirstError < 0) return false;
  constexpr int kGlxBadDrawable = 2, kGlxBadCurrentWindow = 5, kGlxBadCurrentDrawable = 11, kGlxBadWindow = 12;
  const int glxError = error.errorCode - glxFirstError;
  return glxError == kGlxBadDrawable || glxError == kGlxBadCurrentWindow || glxError == kGlxBadCurrentDrawable ||
         glxError == kGlxBadWindow;
}

// Any other error goes on to the handler in place: Mesa expects some and catches them itself
// (an X server that refuses its shared memory, as a rootless Xwayland run by another user does,
// gives BadAccess and Mesa draws without it).
int onProtocolError(Display*, xError* error, XExtCodes*, int*) {
  if (windowGone(*error)) lose();
  return 0;
}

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
  // handler of the whole process (which GLFW and Mesa set and reset around their own calls):
  // an extension of our own sees this connection's errors, and only its.
  int opcode = 0, firstEvent = 0, firstError = 0;
  glxFirstError = XQueryExtension(display, "GLX", &opcode, &firstEvent, &firstError) ? firstError : -1;
  XExtCodes* codes = XAddExtension(display);
  if (codes) XESetError(display, codes->extension, onProtocolError);
}
