// The render thread's pacing against a fake clock: a frame lasts one refresh whether the swap
// waits for the display or returns at once, frames that present nothing last a refresh too,
// frames longer than a refresh are caught up, and which kind of swap the display has is told
// from the swaps themselves, again when the display changes.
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

// A large window: every frame that presents takes longer than a refresh, the text's first
// frame among them, and a stroke's frames now and then while it shows.
TEST_P(EachFrameLastsARefresh, OnAverageWhenTheFramesThatPresentTakeLongerThanARefresh) {
  Loop loop;
  loop.run(kMeasuring, GetParam().render, GetParam().swap);
  const Duration start = loop.clock.sinceStart();
  for (int i = 0; i < 200; ++i) {
    if (i % 10 == 0) {
      loop.clock.time += 40ms;
      loop.pacer.swap([&] { loop.clock.time += GetParam().swap(loop.clock.sinceStart()); });
    }
    loop.pacer.endFrame();
  }
  const Duration lasted = loop.clock.sinceStart() - start;
  EXPECT_LT(lasted > 200 * kRefresh ? lasted - 200 * kRefresh : 200 * kRefresh - lasted, kRefresh)
      << std::chrono::duration<double>(lasted).count() << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, EachFrameLastsARefresh,
    testing::Values(SwapCase{"ReturningAtOnce", kSwapReturnsAtOnce, 2ms, ofFramePacer::SwapKind::Unpaced},
                    SwapCase{"WaitingForTheDisplay", kSwapWaitsForTheDisplay, 2ms, ofFramePacer::SwapKind::Paced},
                    SwapCase{"WaitingForTheDisplayBehindSlowFrames", kSwapWaitsForTheDisplay, 12ms,
                             ofFramePacer::SwapKind::Paced}),
    [](const auto& info) { return std::string(info.param.name); });

// The verdict from the intervals between presents, however long the drawing and the swap take.
using RenderTime = std::function<Duration(int frame)>;

struct VerdictCase {
  const char* name;
  RenderTime render;
  SwapTime swap;
  ofFramePacer::SwapKind kind;
};

class FramePacingVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(FramePacingVerdict, ComesFromTheIntervalsBetweenPresents) {
  Loop loop;
  for (int i = 0; i < kMeasuring; ++i) loop.run(1, GetParam().render(i), GetParam().swap);
  EXPECT_EQ(loop.pacer.swapKind(), GetParam().kind);
}

const RenderTime kTwoMs = [](int) { return 2ms; };

// Presents with frames that present nothing between them, as when each move of a pen is waited
// for on the screen: the verdict comes as soon as from presents one after the other.
TEST_P(FramePacingVerdict, ComesFromPresentsWithFramesBetweenThem) {
  Loop loop;
  for (int i = 0; i < kMeasuring; ++i) loop.run(3, GetParam().render(i), GetParam().swap, [](int f) { return f == 0; });
  EXPECT_EQ(loop.pacer.swapKind(), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, FramePacingVerdict,
    testing::Values(
        VerdictCase{"ReturningAtOnce", kTwoMs, kSwapReturnsAtOnce, ofFramePacer::SwapKind::Unpaced},
        VerdictCase{"WaitingForTheDisplay", kTwoMs, kSwapWaitsForTheDisplay, ofFramePacer::SwapKind::Paced},
        // The swap waits for the last 4.7 ms of each refresh only: it returns as quickly as one
        // that does not wait.
        VerdictCase{"WaitingBehindFramesOfMostOfARefresh", [](int) { return 12ms; }, kSwapWaitsForTheDisplay,
                    ofFramePacer::SwapKind::Paced},
        VerdictCase{"WaitingBehindFramesOf20To36Ms",
                    [](int i) { return 20ms + std::chrono::milliseconds((i * 7) % 17); }, kSwapWaitsForTheDisplay,
                    ofFramePacer::SwapKind::Paced},
        VerdictCase{"WaitingBehindFramesOfAnyLength", [](int i) { return std::chrono::milliseconds((i * 5) % 16); },
                    kSwapWaitsForTheDisplay, ofFramePacer::SwapKind::Paced},
        // A loaded machine: a swap that does not wait but takes half a refresh.
        VerdictCase{"ReturningAfterHalfARefresh", kTwoMs, [](Duration) { return kRefresh / 2; },
                    ofFramePacer::SwapKind::Unpaced}),
    [](const auto& info) { return std::string(info.param.name); });

// The display changes under the pacer: it measures again and follows.
TEST(FramePacing, MeasuresAgainWhenTheRefreshRateChanges) {
  constexpr Duration kFast = 1000000000ns / 144;
  const SwapTime waitsAt144Hz = [&](Duration elapsed) { return kFast - elapsed % kFast; };
  Loop loop;
  loop.run(kMeasuring, 2ms, kSwapReturnsAtOnce);
  ASSERT_EQ(loop.pacer.swapKind(), ofFramePacer::SwapKind::Unpaced);
  // Another mode, where the swap waits for the display.
  loop.pacer.setRefreshInterval(kFast);
  EXPECT_EQ(loop.pacer.swapKind(), ofFramePacer::SwapKind::Measuring);
  loop.run(kMeasuring, 2ms, waitsAt144Hz);
  EXPECT_EQ(loop.pacer.swapKind(), ofFramePacer::SwapKind::Paced);
  const int sleeps = loop.clock.sleeps;
  const auto starts = loop.run(30, 2ms, waitsAt144Hz);
  for (Duration period : periods(starts, 0)) EXPECT_EQ(period, kFast);
  EXPECT_EQ(loop.clock.sleeps, sleeps) << "a wait on top of the swap's";
  // Back to 60 Hz, where the swap returns at once again.
  loop.pacer.setRefreshInterval(kRefresh);
  loop.run(kMeasuring, 2ms, kSwapReturnsAtOnce);
  EXPECT_EQ(loop.pacer.swapKind(), ofFramePacer::SwapKind::Unpaced);
  const auto after = loop.run(30, 2ms, kSwapReturnsAtOnce);
  for (Duration period : periods(after, 15)) EXPECT_EQ(period, kRefresh);
}

struct ChangeCase {
  const char* name;
  SwapTime before;
  SwapTime after;
  ofFramePacer::SwapKind kindBefore;
  ofFramePacer::SwapKind kindAfter;
};

class FramePacingChange : public testing::TestWithParam<ChangeCase> {};

// Vertical sync turned on or off under the program (the driver's or the compositor's setting).
TEST_P(FramePacingChange, MeasuresAgainWhenTheSwapsStopFittingTheVerdict) {
  Loop loop;
  loop.run(kMeasuring, 2ms, GetParam().before);
  ASSERT_EQ(loop.pacer.swapKind(), GetParam().kindBefore);
  loop.run(3 * kMeasuring, 2ms, GetParam().after);
  EXPECT_EQ(loop.pacer.swapKind(), GetParam().kindAfter);
  const auto starts = loop.run(30, 2ms, GetParam().after);
  for (Duration period : periods(starts, 0)) EXPECT_EQ(period, kRefresh);
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, FramePacingChange,
    testing::Values(ChangeCase{"StartingToWait", kSwapReturnsAtOnce, kSwapWaitsForTheDisplay,
                               ofFramePacer::SwapKind::Unpaced, ofFramePacer::SwapKind::Paced},
                    ChangeCase{"NoLongerWaiting", kSwapWaitsForTheDisplay, kSwapReturnsAtOnce,
                               ofFramePacer::SwapKind::Paced, ofFramePacer::SwapKind::Unpaced}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacing, AddsNoWaitToASwapThatWaitsForTheDisplay) {
  Loop loop;
  loop.run(kMeasuring + 60, 5ms, kSwapWaitsForTheDisplay);
  EXPECT_EQ(loop.clock.sleeps, 0);
}

TEST(FramePacing, FramesLongerThanARefreshAreCaughtUpByTheFramesAfterThem) {
  Loop loop;
  loop.run(kMeasuring, 2ms, kSwapReturnsAtOnce);
  const auto starts = loop.run(3, 40ms, kSwapReturnsAtOnce);
  for (Duration period : periods(starts, 0)) EXPECT_EQ(period, 40ms + 300us);
  // Behind by 3 * (40.3 - 16.7) ms: the next frames follow at once until the schedule is met.
  const auto after = loop.run(20, 2ms, kSwapReturnsAtOnce);
  EXPECT_EQ(after.back() - starts.front(), 23 * kRefresh);
  for (Duration period : periods(after, 10)) EXPECT_EQ(period, kRefresh);
}

TEST(FramePacing, AStallOfManyRefreshesIsNotCaughtUp) {
  // A window that was hidden for a second: the frames go on one a refresh from then on.
  Loop loop;
  loop.run(kMeasuring, 2ms, kSwapReturnsAtOnce);
  loop.run(1, 1s, kSwapReturnsAtOnce);
  const auto after = loop.run(10, 2ms, kSwapReturnsAtOnce);
  for (Duration period : periods(after, 0)) EXPECT_EQ(period, kRefresh);
}

TEST(FramePacing, FollowsTheRefreshRateItIsGiven) {
  Loop loop;
  loop.pacer.setRefreshInterval(1000000000ns / 144);
  const auto starts = loop.run(kMeasuring + 10, 1ms, kSwapReturnsAtOnce);
  for (Duration period : periods(starts, kMeasuring)) EXPECT_EQ(period, 1000000000ns / 144);
}

}  // namespace
