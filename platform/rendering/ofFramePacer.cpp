#include "ofFramePacer.h"

#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#endif

namespace {

// Swaps in a verdict, and how many of the latest of them must not fit a swap that waits for
// the display before the pacer takes it that the swap does not. A busy machine delays now and
// then the return of a swap that waits, which puts the two intervals beside it off the
// refreshes: rarely five times out of eight.
constexpr int kRecordedSwaps = 8;
constexpr int kMisfitsForAVerdict = 5;
// How far from a whole number of refreshes an interval between presents may be and still be
// taken for the display's: a swap that waits returns a little after its refresh, by as much
// as the thread takes to wake.
constexpr int kRefreshFractionOfTolerance = 8;
// The most the schedule is caught up: beyond, the frames are behind for another reason than
// a frame that took long (a window that was hidden, a machine that was suspended), and the
// schedule starts again from now.
constexpr int kMostRefreshesCaughtUp = 12;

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

void ofFramePacer::setRefreshInterval(std::chrono::nanoseconds interval) {
  if (interval == interval_) return;
  interval_ = interval;
  measureAgain();
}

void ofFramePacer::measureAgain() {
  kind_ = SwapKind::Measuring;
  swapsRecorded_ = 0;
  recentFits_ = 0;
  lastSwapCounts_ = false;
}

bool ofFramePacer::onTheRefreshes(std::chrono::nanoseconds interval) const {
  const auto refreshes = (interval + interval_ / 2) / interval_;
  if (refreshes < 1) return false;
  const auto off = interval - refreshes * interval_;
  return (off < off.zero() ? -off : off) * kRefreshFractionOfTolerance <= interval_;
}

int ofFramePacer::recordFit(bool fits) {
  recentFits_ = static_cast<unsigned>((recentFits_ << 1) | (fits ? 1u : 0u)) & ((1u << kRecordedSwaps) - 1);
  if (swapsRecorded_ < kRecordedSwaps) ++swapsRecorded_;
  int count = 0;
  for (unsigned bits = recentFits_; bits; bits >>= 1) count += static_cast<int>(bits & 1u);
  return count;
}

void ofFramePacer::swapEnded(ofFrameClock::Time started) {
  const ofFrameClock::Time now = clock_.now();
  swappedThisFrame_ = true;
  if (kind_ == SwapKind::Unpaced) {
    // Intervals tell nothing here, the pacer makes them. A swap that does not wait returns
    // within a fraction of a refresh; one that keeps taking longer may wait after all (the
    // driver's or the compositor's setting changed): measure again.
    const bool quick = (now - started) * 3 < interval_;
    const int quickSwaps = recordFit(quick);
    if (swapsRecorded_ == kRecordedSwaps && kRecordedSwaps - quickSwaps >= kMisfitsForAVerdict) measureAgain();
    return;
  }
  // Measuring, or paced by the swap: the pacer adds no wait between two presents, so their
  // interval is the swap's own. A paced verdict goes on being checked the same way.
  const bool counts = lastSwapCounts_;
  const std::chrono::nanoseconds sinceLast = now - lastSwapEnded_;
  lastSwapCounts_ = true;
  lastSwapEnded_ = now;
  if (!counts) return;
  const int fits = recordFit(onTheRefreshes(sinceLast));
  if (swapsRecorded_ < kRecordedSwaps) return;
  if (kRecordedSwaps - fits < kMisfitsForAVerdict) {
    kind_ = SwapKind::Paced;
    return;
  }
  kind_ = SwapKind::Unpaced;
  swapsRecorded_ = 0;
  recentFits_ = 0;
}

void ofFramePacer::endFrame() {
  const ofFrameClock::Time now = clock_.now();
  // The first frame is on time wherever it ends.
  if (!started_) {
    started_ = true;
    frameStart_ = now - interval_;
  }
  // While the swap is measured or known to wait, it paces the frames that present: waiting on
  // top of a swap that waits would make it miss the display's refresh.
  const bool swapPaces = swappedThisFrame_ && kind_ != SwapKind::Unpaced;
  // While measuring, the schedule starts again from each present, so that the frames between
  // two presents wait whole refreshes from the first: a swap that waits then ends on a refresh
  // again, one that does not ends the drawing's and the swap's time later. Frames are caught up
  // once the verdict is in.
  const bool measuring = kind_ == SwapKind::Measuring;
  if (!swappedThisFrame_ && !measuring) lastSwapCounts_ = false;
  swappedThisFrame_ = false;
  ofFrameClock::Time next = frameStart_ + interval_;
  // A swap that waited ended on a refresh of the display, and the schedule follows the
  // display's refreshes rather than its own count of them; unless the frame missed its
  // refresh, which the frames after it catch up.
  if (swapPaces && (measuring || (now - next < interval_ / 2 && next - now < interval_ / 2))) next = now;
  if (now - next > kMostRefreshesCaughtUp * interval_ || next - now > kMostRefreshesCaughtUp * interval_) next = now;
  if (next > now && !swapPaces) {
    clock_.sleepUntil(next);
    if (!measuring) lastSwapCounts_ = false;
  }
  frameStart_ = next;
}
