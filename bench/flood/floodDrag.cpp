#include "floodDrag.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "monotonicClock.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kAnswerTimeout = 3s;
// Longer than any backlog the old design built: its queue held 4,096 messages, at 1,500 a
// second at worst.
constexpr auto kNoteOffTimeout = 15s;
// Quiet this long after the note-off: everything the drag sent has arrived.
constexpr auto kQuiet = 300ms;

void sleepUntil(int64_t nanos) {
  const timespec until{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// A triangle wave of one pixel a move: 0, 1, ..., swing, ..., -swing, ...
int triangle(int64_t step, int swing) {
  const int64_t phase = (step + swing) % (4 * swing);
  return static_cast<int>(phase < 2 * swing ? phase - swing : 3 * swing - phase);
}

// The program's bend for a drag to `y` from a press at `pressY`.
int bendFor(int pressY, int y) { return std::clamp(8 * (pressY - y), -8192, 8191) + 8192; }

struct Move {
  int bend;
  int64_t at;
};

// Matches each bend that arrived to the first move at or after the last match that sent its
// value: arrivals keep the order of the moves, and a design that sends fewer bends than moves
// skips some. A match is never later than the move it came from, so a wrong one can only make
// the latency longer.
void matchBends(const std::vector<Move>& moves, const std::vector<TimedBend>& bends, FloodDrag& drag) {
  std::size_t next = 0;
  for (const TimedBend& bend : bends) {
    std::size_t i = next;
    while (i < moves.size() && moves[i].bend != bend.bend) ++i;
    if (i == moves.size() || moves[i].at > bend.at) {
      ++drag.bendsUnmatched;
      continue;
    }
    drag.bendLatenciesMs.push_back(static_cast<double>(bend.at - moves[i].at) / 1e6);
    next = i;
  }
}

}  // namespace

FloodDrag playFloodDrag(const FloodPlan& plan, XTestInjector& injector, MidiLog& midi) {
  const int x = injector.width() / 2, y = injector.height() / 2;
  const int swingY = injector.height() / 2 - 40;
  const int swingX = injector.width() / 2 - 40;
  injector.moveTo(x, y + 1);
  injector.moveTo(x, y);
  std::this_thread::sleep_for(30ms);
  midi.clear();
  injector.pressButton();
  if (!midi.waitFor(kNoteOn, 1, 0, kAnswerTimeout)) throw std::runtime_error("a press played no note within 3 s");

  FloodDrag drag;
  std::vector<Move> moves;
  const int64_t interval = 1000000000 / plan.movesPerSecond;
  const int64_t total = static_cast<int64_t>(plan.seconds * plan.movesPerSecond);
  moves.reserve(static_cast<std::size_t>(total));
  const int64_t start = monotonicNanos();
  for (int64_t step = 1; step <= total; ++step) {
    sleepUntil(start + step * interval);
    // The vertical drag's x stays put, so only the bend changes; the other moves both.
    const int my = y + triangle(step, swingY);
    const int mx = plan.vertical ? x : x + triangle(step * 3 / 4, swingX);
    int64_t requested = 0;
    injector.moveTo(mx, my, &requested);
    moves.push_back({bendFor(y, my), requested});
  }
  const int64_t released = injector.releaseButton();
  drag.moves = static_cast<int>(moves.size());
  drag.secondsTaken = static_cast<double>(released - start) / 1e9;

  if (midi.waitFor(kNoteOff, 1, 0, kNoteOffTimeout)) {
    for (std::size_t seen = 0; seen != midi.size();) {
      seen = midi.size();
      std::this_thread::sleep_for(kQuiet);
    }
  }
  const std::vector<ReceivedEvent>& events = midi.events();
  std::size_t noteOn = events.size(), noteOff = events.size(), lastBend = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const unsigned char kind = events[i].bytes[0] & 0xF0;
    if (kind == kNoteOn) {
      ++drag.noteOns;
      noteOn = i;
    } else if (kind == kNoteOff) {
      ++drag.noteOffs;
      noteOff = i;
      drag.noteOffAfterReleaseMs = static_cast<double>(monotonicNanos(events[i].received) - released) / 1e6;
    } else if (kind == kPitchBend) {
      lastBend = i;
    }
  }
  drag.notesInOrder = drag.noteOns == 1 && drag.noteOffs == 1 && noteOn < noteOff && lastBend < noteOff;

  // The press's centred bend comes before the note-on; the drag's bends after it.
  std::vector<TimedBend> bends;
  for (const TimedBend& bend : midi.bends()) {
    if (bend.at >= start) bends.push_back(bend);
  }
  drag.bendsArrived = static_cast<int>(bends.size());
  matchBends(moves, bends, drag);
  midi.clear();
  return drag;
}
