// What frames cost, measured from outside the program: in the X server it runs in ($DISPLAY),
// with the screen read back through a connection of our own and input made by the X server
// itself (XTest).
//
//   bench_frames --program PROGRAM --xserver PID
//
// Starts PROGRAM and prints one figure a line:
//   status_s S                  how long "> STARTING" stayed on the screen
//   idle_cores P X              cores used over 5 s once the status line is gone, by the
//                               program and by the X server, with no input
//   stroke_cores P X            the same while a continuous stroke is drawn (a move every 4 ms)
//   segment_ms P50 P90 MIN MAX  from a move (after XSync) to its segment's pixel on the screen
// then ends the program with Escape.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "monotonicClock.h"
#include "percentiles.h"
#include "processCpu.h"
#include "rigOptions.h"
#include "xtestInjector.h"

namespace {

using namespace std::chrono_literals;

// The status line's area: its text starts at x 20 with cells from y 9 to 23.
constexpr int kStatusLeft = 20, kStatusTop = 9, kStatusWidth = 200, kStatusHeight = 14;
constexpr int64_t kMs = 1000000;

class ScreenReader {
public:
  ScreenReader() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("no display");
  }
  ~ScreenReader() { XCloseDisplay(display_); }

  // Whether any pixel of the rectangle is dark, and whether the pixel left of it is white (the
  // program's canvas is up).
  void statusArea(bool& canvasUp, bool& textShown) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), kStatusLeft - 10, kStatusTop, kStatusWidth + 10,
                              kStatusHeight, AllPlanes, ZPixmap);
    canvasUp = textShown = false;
    if (!image) return;
    canvasUp = (XGetPixel(image, 0, 0) & 0xffffff) == 0xffffff;
    for (int y = 0; y < kStatusHeight && !textShown; ++y)
      for (int x = 10; x < kStatusWidth + 10 && !textShown; ++x) textShown = (XGetPixel(image, x, y) & 0xff) < 0x80;
    XDestroyImage(image);
  }

  bool isBlack(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool black = (XGetPixel(image, 0, 0) & 0xffffff) == 0;
    XDestroyImage(image);
    return black;
  }

private:
  Display* display_;
};

pid_t startProgram(const char* path) {
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Cores used by the program and the X server over `span` while `during` runs (or sleeping).
std::pair<double, double> coresOver(pid_t program, pid_t xserver, std::chrono::milliseconds span,
                                    const std::function<void()>& during = {}) {
  const double p0 = processCpuSeconds(program), x0 = processCpuSeconds(xserver);
  const int64_t t0 = monotonicNanos();
  if (during) {
    during();
  } else {
    std::this_thread::sleep_for(span);
  }
  const double seconds = static_cast<double>(monotonicNanos() - t0) / 1e9;
  return {(processCpuSeconds(program) - p0) / seconds, (processCpuSeconds(xserver) - x0) / seconds};
}

}  // namespace

int main(int argc, char** argv) {
  const RigOptions options(argc, argv, "bench_frames", "bench_frames --program PROGRAM --xserver PID",
                           {"--program", "--xserver"});
  const std::string programPath = options.required("--program");
  options.required("--xserver");
  const pid_t xserver = static_cast<pid_t>(options.count("--xserver", 0, 1, std::numeric_limits<int>::max()));
  ScreenReader screen;
  XTestInjector hand;
  const pid_t program = startProgram(programPath.c_str());

  // The status line from its first frame on the screen to the first frame without it.
  int64_t shownAt = 0, goneAt = 0;
  const int64_t giveUp = monotonicNanos() + 60000 * kMs;
  while (!goneAt && monotonicNanos() < giveUp) {
    bool canvasUp = false, textShown = false;
    screen.statusArea(canvasUp, textShown);
    const int64_t now = monotonicNanos();
    if (canvasUp && textShown && !shownAt) shownAt = now;
    if (canvasUp && !textShown && shownAt) goneAt = now;
    std::this_thread::sleep_for(1ms);
  }
  if (!goneAt) {
    std::fprintf(stderr, "bench_frames: the status line never came and went\n");
    kill(program, SIGTERM);
    return 1;
  }
  std::printf("status_s %.3f\n", static_cast<double>(goneAt - shownAt) / 1e9);

  std::this_thread::sleep_for(1s);
  const auto idle = coresOver(program, xserver, 5000ms);
  std::printf("idle_cores %.4f %.4f\n", idle.first, idle.second);

  // Segments along a row, each move waited for on the screen, started at a different moment
  // of a refresh each time.
  const int y = hand.height() / 2;
  int x = 100;
  hand.moveTo(x, y);
  hand.pressButton();
  std::this_thread::sleep_for(300ms);
  std::vector<double> segmentMs;
  unsigned seed = 1;
  while (x + 16 < hand.width() - 100 && segmentMs.size() < 150) {
    x += 12;
    const int64_t moved = hand.moveTo(x, y);
    while (!screen.isBlack(x - 3, y) && monotonicNanos() - moved < 2000 * kMs) std::this_thread::sleep_for(200us);
    segmentMs.push_back(static_cast<double>(monotonicNanos() - moved) / kMs);
    seed = seed * 1103515245u + 12345u;
    std::this_thread::sleep_for(std::chrono::microseconds(seed % 17000));
  }
  hand.releaseButton();
  const Distribution segments = distributionOf(segmentMs);
  std::printf("segment_ms %.2f %.2f %.2f %.2f\n", segments.p50, segments.p90, segments.min, segments.max);

  // A continuous stroke: a move every 4 ms for 3 s, back and forth over a row.
  std::this_thread::sleep_for(500ms);
  const int row = hand.height() / 3;
  hand.moveTo(100, row);
  hand.pressButton();
  const auto stroke = coresOver(program, xserver, 3000ms, [&] {
    const auto end = std::chrono::steady_clock::now() + 3s;
    int step = 0;
    while (std::chrono::steady_clock::now() < end) {
      const int span = hand.width() - 200;
      const int at = step % (2 * span);
      hand.moveTo(100 + (at < span ? at : 2 * span - at), row);
      step += 3;
      std::this_thread::sleep_for(4ms);
    }
  });
  hand.releaseButton();
  std::printf("stroke_cores %.4f %.4f\n", stroke.first, stroke.second);

  hand.tapKey(XK_Escape);
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(program, &status, WNOHANG) == program) return 0;
    std::this_thread::sleep_for(50ms);
  }
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  return 0;
}
