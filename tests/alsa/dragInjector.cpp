// alsa_drag RATE SECONDS: through XTest, presses the left button in the middle of the screen,
// moves the pointer RATE times a second for SECONDS (up and down across 400 pixels, so that every
// move changes the bend, and sideways), then releases. Prints CLOCK_MONOTONIC in nanoseconds at
// the press (once the X server has it) and right before the release is sent, the moves made and
// the last position: "press NS", "release NS", "moves N", "last X Y".
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long monotonicNanos() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void sleepUntil(long long nanos) {
  timespec t{};
  t.tv_sec = nanos / 1000000000LL;
  t.tv_nsec = nanos % 1000000000LL;
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: alsa_drag RATE SECONDS\n");
    return 2;
  }
  const double rate = std::atof(argv[1]);
  const double seconds = std::atof(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "alsa_drag: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int cx = DisplayWidth(display, screen) / 2;
  const int cy = DisplayHeight(display, screen) / 2;
  XTestFakeMotionEvent(display, screen, cx, cy, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  const long long start = monotonicNanos();
  std::printf("press %lld\n", start);
  const long long interval = static_cast<long long>(1e9 / rate);
  const int moves = static_cast<int>(rate * seconds);
  int x = cx, y = cy;
  for (int i = 1; i <= moves; ++i) {
    sleepUntil(start + i * interval);
    // A triangle of 400 steps up and down (each move one pixel), and sideways over 200 pixels.
    const int phase = i % 800;
    y = cy - (phase < 400 ? phase : 800 - phase) + 200;
    x = cx - 100 + (i / 4) % 200;
    XTestFakeMotionEvent(display, screen, x, y, CurrentTime);
    if (i % 16 == 0) XFlush(display);
  }
  XSync(display, False);
  const long long release = monotonicNanos();
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  std::printf("release %lld\nmoves %d\nlast %d %d\n", release, moves, x, y);
  XCloseDisplay(display);
  return 0;
}
