#include "silenceRound.h"

#include <X11/keysym.h>
#include <time.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include "arrivals.h"
#include "monotonicClock.h"
#include "programSession.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A move every 2 ms (a 500 Hz mouse) keeps MIDI flowing densely enough that any stall of the
// program shows as a silence of its own length.
constexpr int64_t kMoveIntervalNs = 2000000;
constexpr int64_t kDragNs = 3000000000;
// Up and down by this many pixels around the press, one pixel a move.
constexpr int kSwing = 100;
constexpr auto kAnswerTimeout = 3s;
// Lets a picture's encoding finish before the next drag.
constexpr auto kAfterDrag = 1s;

void sleepUntil(int64_t nanos) {
  const timespec until{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// A triangle wave: 0, -1, ..., -kSwing, ..., kSwing, ... (upwards first).
int swingAt(int64_t step) {
  const int64_t phase = (step + kSwing) % (4 * kSwing);
  return static_cast<int>(phase < 2 * kSwing ? kSwing - phase : phase - 3 * kSwing);
}

SilenceDrag playDrag(bool withReturn, XTestInjector& injector, MidiLog& midi) {
  const int x = injector.width() / 2, y = injector.height() / 2;
  injector.moveTo(x, y + 1);
  injector.moveTo(x, y);
  std::this_thread::sleep_for(30ms);
  const std::size_t mark = midi.size();
  injector.pressButton();
  if (!midi.waitFor(kNoteOn, 1, mark, kAnswerTimeout)) throw std::runtime_error("a press played no note within 3 s");
  const int64_t start = monotonicNanos();
  std::vector<int64_t> moves;
  moves.reserve(static_cast<std::size_t>(kDragNs / kMoveIntervalNs));
  bool returned = !withReturn;
  for (int64_t step = 1; step * kMoveIntervalNs <= kDragNs; ++step) {
    sleepUntil(start + step * kMoveIntervalNs);
    moves.push_back(injector.moveTo(x, y + swingAt(step)));
    if (!returned && moves.back() - start >= kDragNs / 2) {
      injector.tapKey(XK_Return);
      returned = true;
    }
  }
  injector.releaseButton();
  if (!midi.waitFor(kNoteOff, 1, mark, kAnswerTimeout)) throw std::runtime_error("a release ended no note within 3 s");
  const int64_t longest = longestGap(midi.times(), moves.front(), moves.back());
  const int64_t longestBetweenMoves = longestGap(moves, moves.front(), moves.back());
  std::this_thread::sleep_for(kAfterDrag);
  midi.clear();
  return {withReturn, static_cast<double>(longest) / 1e6, static_cast<double>(longestBetweenMoves) / 1e6};
}

std::set<fs::path> filesIn(const fs::path& folder) {
  std::set<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.insert(entry.path());
  return files;
}

// Deletes, when it goes, the files that appeared in the data folder since it came, however the
// round ended: the saved pictures, and the half-written one of a program that was killed.
class NewFilesRemover {
public:
  explicit NewFilesRemover(fs::path folder) : folder_(std::move(folder)), before_(filesIn(folder_)) {}
  ~NewFilesRemover() {
    std::error_code error;
    for (const fs::path& file : filesIn(folder_)) {
      if (before_.count(file) == 0) fs::remove(file, error);
    }
  }
  NewFilesRemover(const NewFilesRemover&) = delete;
  NewFilesRemover& operator=(const NewFilesRemover&) = delete;

private:
  fs::path folder_;
  std::set<fs::path> before_;
};

}  // namespace

SilenceRound runSilenceRound(const std::string& program, const std::string& scratchStem, bool returnFirst,
                             XTestInjector& injector, MidiLog& midi) {
  const NewFilesRemover remover(fs::path(program).parent_path() / "data");
  ProgramSession session(program, scratchStem, injector, midi);
  SilenceRound round;
  round.drags.push_back(playDrag(returnFirst, injector, midi));
  round.drags.push_back(playDrag(!returnFirst, injector, midi));
  Stamps ignored;
  round.endProblem = session.end(ignored).problem;
  return round;
}
