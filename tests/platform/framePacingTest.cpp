// The render thread's pacing against a fake clock: a frame lasts one refresh whether the swap
// waits for the display or returns at once, frames that present nothing last a refresh too,
// and which kind of swap the display has is told from the swaps themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "ofFramePacer.h"

namespace {

using namespace std::chrono_literals;
using Duration = std::chrono::nanoseconds;

constexpr Duration kRefresh = 1000000000ns / 60;

class FakeClock : public ofFrameClock {
public:
  Time now() override { return time; }
  void sleepUntil(Time until) override {
    ++sleeps;
    if (until > time) time = until;
  }
  Duration sinceStart() const { return time - Time{}; }

  Time time{};
  int sleeps = 0;
};

// How long a swap takes when it starts at `elapsed` since the clock's start.
using SwapTime = std::function<Duration(Duration elapsed)>;

const SwapTime kSwapReturnsAtOnce = [](Duration) { return 300us; };
// Waits for the display's next refresh, which comes every kRefresh from the start.
const SwapTime kSwapWaitsForTheDisplay = [](Duration elapsed) { return kRefresh - elapsed % kRefresh; };

// A render thread's loop: each frame takes `render`, then presents (when `presents` says so)
// with the swap, then ends. Returns when each frame after the first `warmUp` began.
struct Loop {
  FakeClock clock;
  ofFramePacer pacer{clock};

  std::vector<Duration> run(int frames, Duration render, const SwapTime& swap,
                            const std::function<bool(int)>& presents = [](int) { return true; }) {
    std::vector<Duration> starts;
    for (int i = 0; i < frames; ++i) {
      starts.push_back(clock.sinceStart());
      clock.time += render;
      if (presents(i)) pacer.swap([&] { clock.time += swap(clock.sinceStart()); });
      pacer.endFrame();
    }
    starts.push_back(clock.sinceStart());
    return starts;
  }
};

std::vector<Duration> periods(const std::vector<Duration>& starts, size_t from) {
  std::vector<Duration> out;
  for (size_t i = from + 1; i < starts.size(); ++i) out.push_back(starts[i] - starts[i - 1]);
  return out;
}

// Enough presented frames for the pacer to have measured the swap.
constexpr int kMeasuring = 10;

struct SwapCase {
  const char* name;
  SwapTime swap;
  Duration render;
  ofFramePacer::SwapKind kind;
};

class EachFrameLastsARefresh : public testing::TestWithParam<SwapCase> {};

TEST_P(EachFrameLastsARefresh, WhenItsFrameIsPresented) {
  Loop loop;
  const auto starts = loop.run(kMeasuring + 60, GetParam().render, GetParam().swap);
  EXPECT_EQ(loop.pacer.swapKind(), GetParam().kind);
  for (Duration period : periods(starts, kMeasuring)) ASSERT_EQ(period, kRefresh);
}

TEST_P(EachFrameLastsARefresh, AndTheStatusLinesFramesLastTheirRefreshesWhenNothingIsPresented) {
  Loop loop;
  loop.run(kMeasuring, GetParam().render, GetParam().swap);
  // A text shown for 200 frames, drawn once and then unchanged: only its first frame presents.
  const auto starts = loop.run(201, 1ms, GetParam().swap, [](int i) { return i == 0; });
  EXPECT_EQ(starts[200] - starts[0], 200 * kRefresh);
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, EachFrameLastsARefresh,
    testing::Values(SwapCase{"ReturningAtOnce", kSwapReturnsAtOnce, 2ms, ofFramePacer::SwapKind::Unpaced},
                    SwapCase{"WaitingForTheDisplay", kSwapWaitsForTheDisplay, 2ms, ofFramePacer::SwapKind::Paced}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacing, AddsNoWaitToASwapThatWaitsForTheDisplay) {
  Loop loop;
  loop.run(kMeasuring + 60, 5ms, kSwapWaitsForTheDisplay);
  EXPECT_EQ(loop.clock.sleeps, 0);
}

TEST(FramePacing, TellsAWaitingSwapFromTheSwapsEvenWhenFramesTakeLongerThanARefresh) {
  // Frames of 20 to 36 ms, so the swap waits a different part of a refresh each time.
  Loop loop;
  int frame = 0;
  for (int i = 0; i < kMeasuring; ++i) {
    const auto render = 20ms + std::chrono::milliseconds((frame++ * 7) % 17);
    loop.run(1, render, kSwapWaitsForTheDisplay);
  }
  EXPECT_EQ(loop.pacer.swapKind(), ofFramePacer::SwapKind::Paced);
}

TEST(FramePacing, SlowFirstSwapsOfASwapThatReturnsAtOnceAreOutweighedByTheSwapsAfterThem) {
  // A loaded machine: the first swaps of a large window take half a refresh.
  Loop loop;
  loop.run(kMeasuring, 2ms, [](Duration) { return kRefresh / 2; });
  ASSERT_EQ(loop.pacer.swapKind(), ofFramePacer::SwapKind::Paced);
  loop.run(6, 2ms, kSwapReturnsAtOnce);
  EXPECT_EQ(loop.pacer.swapKind(), ofFramePacer::SwapKind::Unpaced);
  const auto starts = loop.run(5, 2ms, kSwapReturnsAtOnce);
  for (Duration period : periods(starts, 0)) EXPECT_EQ(period, kRefresh);
}

TEST(FramePacing, AFrameLongerThanARefreshIsFollowedAtOnceWithoutCatchingUp) {
  Loop loop;
  loop.run(kMeasuring, 2ms, kSwapReturnsAtOnce);
  const auto starts = loop.run(3, 40ms, kSwapReturnsAtOnce);
  for (Duration period : periods(starts, 0)) EXPECT_EQ(period, 40ms + 300us);
  const auto after = loop.run(3, 2ms, kSwapReturnsAtOnce);
  for (Duration period : periods(after, 0)) EXPECT_EQ(period, kRefresh);
}

TEST(FramePacing, FollowsTheRefreshRateItIsGiven) {
  Loop loop;
  loop.pacer.setRefreshInterval(1000000000ns / 144);
  const auto starts = loop.run(kMeasuring + 10, 1ms, kSwapReturnsAtOnce);
  for (Duration period : periods(starts, kMeasuring)) EXPECT_EQ(period, 1000000000ns / 144);
}

}  // namespace
