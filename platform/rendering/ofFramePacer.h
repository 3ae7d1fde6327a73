#pragma once
// The render thread only.
// Paces the render thread at one frame a display refresh, so that a frame lasts a refresh
// wherever the program runs.
//
// Where the buffer swap waits for the display (vertical sync working), the swap paces and
// nothing is added. Where it returns at once (vertical sync off or absent, a virtual X
// server), the render thread waits out the rest of the refresh interval itself. Which of the
// two holds is measured from the swaps: a swap that waits for the display takes a good part of
// a refresh, one that does not returns within a fraction of it, swap after swap. A
// frame that presents nothing has no swap to pace it and always waits out its interval.
//
// The clock is an interface, so the pacing can be played against a fake one.
#include <chrono>

class ofFrameClock {
public:
  using Time = std::chrono::steady_clock::time_point;
  virtual ~ofFrameClock() = default;
  virtual Time now() = 0;
  virtual void sleepUntil(Time time) = 0;
  // The steady clock and the thread's own sleep.
  static ofFrameClock& steady();
};

class ofFramePacer {
public:
  enum class SwapKind { Measuring, Paced, Unpaced };

  explicit ofFramePacer(ofFrameClock& clock) : clock_(clock) {}

  // The refresh interval of the monitor the window is on.
  void setRefreshInterval(std::chrono::nanoseconds interval) { interval_ = interval; }
  std::chrono::nanoseconds refreshInterval() const { return interval_; }

  // Swaps the buffers with `swap` and times it; the rendering must be finished before, so
  // that only the swap's own wait is measured.
  template <typename Swap>
  void swap(Swap&& swap) {
    const ofFrameClock::Time started = clock_.now();
    swap();
    swapEnded(started);
  }

  // After a frame, presented or not: returns when the next frame is due.
  void endFrame();

  SwapKind swapKind() const { return kind_; }

private:
  void swapEnded(ofFrameClock::Time started);

  ofFrameClock& clock_;
  std::chrono::nanoseconds interval_ = std::chrono::nanoseconds(1000000000 / 60);
  SwapKind kind_ = SwapKind::Measuring;
  int swapsMeasured_ = 0;
  unsigned recentQuickSwaps_ = 0;  // a bit a swap, the latest lowest
  bool swappedThisFrame_ = false;
  bool started_ = false;
  ofFrameClock::Time frameStart_{};
};
