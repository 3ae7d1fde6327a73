/*
 * Drives pointer and key input through XTest on one display connection opened in the constructor
 * and closed in the destructor. Each injecting call queues a fake event and then goes through
 * sync, which blocks in XSync until the server has handled it and reads the monotonic clock. The
 * screen size read at construction is what windowCoversScreen compares top-level windows against.
 * raiseInjectorPriority stands apart and changes only the calling thread's scheduling.
 */
#include "xtestInjector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "monotonicClock.h"

namespace {

constexpr unsigned int kLeftButton = 1;

// A window of the program under test may go away between listing it and asking for its
// attributes; Xlib's default handler would end the rig for that.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XTestInjector::XTestInjector() {
  const char* name = std::getenv("DISPLAY");
  display_ = XOpenDisplay(nullptr);
  // XOpenDisplay(nullptr) picks $DISPLAY itself; `name` is read only so the message can say which
  // display failed.
  if (display_ == nullptr) throw std::runtime_error(std::string("cannot open the display ") + (name ? name : "(DISPLAY unset)"));
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    // A constructor that throws gets no destructor call, so the connection is closed here by hand.
    XCloseDisplay(display_);
    throw std::runtime_error("the X server has no XTest extension");
  }
  // Xlib's error handler is process-wide, so from here on every X error in the rig is ignored, not
  // only those raised by windowCoversScreen.
  XSetErrorHandler(ignoreError);
  width_ = DisplayWidth(display_, DefaultScreen(display_));
  height_ = DisplayHeight(display_, DefaultScreen(display_));
}

XTestInjector::~XTestInjector() { XCloseDisplay(display_); }

int64_t XTestInjector::sync() {
  // False keeps queued events; the call returns only after the server has answered every request
  // sent so far.
  XSync(display_, False);
  return monotonicNanos();
}

int64_t XTestInjector::moveTo(int x, int y, int64_t* requested) {
  // Read before the request is queued, so the gap to the returned time covers the whole round
  // trip.
  if (requested != nullptr) *requested = monotonicNanos();
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  return sync();
}

int64_t XTestInjector::pressButton() {
  XTestFakeButtonEvent(display_, kLeftButton, True, CurrentTime);
  return sync();
}

int64_t XTestInjector::releaseButton() {
  XTestFakeButtonEvent(display_, kLeftButton, False, CurrentTime);
  return sync();
}

int64_t XTestInjector::tapKey(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  // Press and release are queued back to back and one XSync covers both.
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  return sync();
}

bool XTestInjector::windowCoversScreen() {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
  bool covered = false;
  // The loop stops at the first window that covers the screen.
  for (unsigned int i = 0; i < count && !covered; ++i) {
    XWindowAttributes a;
    // On a 1920x1080 screen, only a viewable child at 0,0 sized exactly 1920x1080 counts; a window
    // that vanished makes XGetWindowAttributes return 0, so it is skipped.
    covered = XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && a.x == 0 && a.y == 0 &&
              a.width == width_ && a.height == height_;
  }
  if (children != nullptr) XFree(children);
  return covered;
}

void raiseInjectorPriority(const char* rigName) {
  sched_param param{};
  param.sched_priority = 1;
  // SCHED_RESET_ON_FORK puts processes forked from this thread back on normal scheduling; the call
  // fails without the privilege for realtime, and the rig then runs on at normal priority.
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) != 0) {
    std::fprintf(stderr, "%s: no realtime priority for the injector; its stamps may come late\n", rigName);
  }
}
