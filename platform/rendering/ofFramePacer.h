#pragma once
// The render thread only.
// Paces the render thread at one frame a display refresh, so that a frame lasts a refresh
// wherever the program runs.
//
// Where the buffer swap waits for the display (vertical sync working), the swap paces and
// nothing is added. Where it returns at once (vertical sync off or absent, a virtual X
// server), the render thread waits out the rest of the refresh interval itself.
//
// Which of the two holds is told from the intervals between presents while the pacer adds no
// wait of its own: a swap that waits for the display presents on its refreshes, a whole number
// of refreshes apart however long the drawing took, one that does not presents whenever the
// drawing is done. How long a swap takes tells nothing on its own: a swap that waits returns
// almost at once after a frame that took most of a refresh. The pacer measures again when the
// refresh rate changes, and when the swaps stop fitting the verdict: presents closer together
// than the refreshes where the swap was found to wait, swaps that take a good part of a
// refresh where it was found not to.
//
// Frames keep to a schedule of one a refresh: a frame that took longer than a refresh is
// caught up by the frames after it, which follow at once until the schedule is met again, so
// that a count of frames (the status line's) lasts as many refreshes. A frame that presents
// nothing has no swap to pace it and waits for its turn in the schedule.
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

  // The refresh interval of the monitor the window is on. A new one (another mode, another
  // monitor) makes the pacer measure the swap again.
  void setRefreshInterval(std::chrono::nanoseconds interval);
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
  void measureAgain();
  // Whether `interval` between two presents is a whole number of refreshes, as a swap that
  // waits for the display makes it.
  bool onTheRefreshes(std::chrono::nanoseconds interval) const;
  // Counts `fits` into the latest few swaps' record; the number of them that fit.
  int recordFit(bool fits);

  ofFrameClock& clock_;
  std::chrono::nanoseconds interval_ = std::chrono::nanoseconds(1000000000 / 60);
  SwapKind kind_ = SwapKind::Measuring;
  int swapsRecorded_ = 0;
  unsigned recentFits_ = 0;  // a bit a swap, the latest lowest
  bool swappedThisFrame_ = false;
  // The end of the last swap, while the frames since have added no wait of their own.
  bool lastSwapCounts_ = false;
  ofFrameClock::Time lastSwapEnded_{};
  bool started_ = false;
  ofFrameClock::Time frameStart_{};  // where the current frame stands in the schedule
};
