#include "ofFramePacer.h"

#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#endif

namespace {

// Swaps timed before deciding, and how many of the latest of them must return quickly for a
// swap that does not wait. A swap that waits returns within a third of a refresh only when the
// frame happened to end just before the display's refresh: rarely six times out of eight.
constexpr int kMeasuredSwaps = 8;
constexpr int kQuickSwapsForUnpaced = 6;

class SteadyClock : public ofFrameClock {
public:
#ifdef _WIN32
  // Windows wakes sleeping threads at its timer's rate, 64 times a second unless asked for
  // more: a wait for the next refresh would last up to two refreshes.
  SteadyClock() { timeBeginPeriod(1); }
  ~SteadyClock() override { timeEndPeriod(1); }
#endif
  Time now() override { return std::chrono::steady_clock::now(); }
  void sleepUntil(Time time) override { std::this_thread::sleep_until(time); }
};

}  // namespace

ofFrameClock& ofFrameClock::steady() {
  static SteadyClock clock;
  return clock;
}

void ofFramePacer::swapEnded(ofFrameClock::Time started) {
  swappedThisFrame_ = true;
  if (kind_ == SwapKind::Unpaced) return;
  // The swaps go on being measured while they are taken to wait: a busy machine can slow the
  // first swaps of a large window (the mapping, a copy through a loaded X server) past the
  // third of a refresh, and the verdict then follows the swaps that come after.
  const bool quick = (clock_.now() - started) * 3 < interval_;
  recentQuickSwaps_ = static_cast<unsigned>((recentQuickSwaps_ << 1) | (quick ? 1u : 0u)) & ((1u << kMeasuredSwaps) - 1);
  if (swapsMeasured_ < kMeasuredSwaps) ++swapsMeasured_;
  if (swapsMeasured_ < kMeasuredSwaps) return;
  int quickCount = 0;
  for (unsigned bits = recentQuickSwaps_; bits; bits >>= 1) quickCount += static_cast<int>(bits & 1u);
  kind_ = quickCount >= kQuickSwapsForUnpaced ? SwapKind::Unpaced : SwapKind::Paced;
}

void ofFramePacer::endFrame() {
  const ofFrameClock::Time now = clock_.now();
  if (!started_) {
    started_ = true;
    frameStart_ = now;
  }
  // While the swap is still being measured, a swap is left to pace itself: waiting on top of
  // a swap that waits would make it miss the display's refresh and spoil the measurement.
  const bool swapWaited = swappedThisFrame_ && kind_ != SwapKind::Unpaced;
  swappedThisFrame_ = false;
  ofFrameClock::Time next = swapWaited ? now : frameStart_ + interval_;
  // A frame that took longer than a refresh is followed at once, without catching up.
  if (next < now) next = now;
  if (next > now) clock_.sleepUntil(next);
  frameStart_ = next;
}
