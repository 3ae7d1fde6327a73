#include "latencyRound.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <thread>

#include "gestureMapping.h"
#include "monotonicClock.h"
#include "processCpu.h"
#include "programSession.h"

using namespace std::chrono_literals;

namespace {

constexpr int kMovesPerStroke = 50;
constexpr int kShortestPauseUs = 20000;
constexpr int kLongestPauseUs = 60000;
// A move that has not arrived by then is lost; frames of the old design at 3840x2160 reach
// 100 ms and more.
constexpr auto kArrivalTimeout = 3s;
// Lets the pointer's move to the press position reach the program before the press.
constexpr auto kBeforePress = 30ms;

// A note-on or note-off still missing after the timeout is counted as lost, like a bend: the
// MIDI system can drop messages, and the program's end shows whether it still runs.
Stroke playStroke(int x, int pressY, int count, XTestInjector& injector, MidiLog& midi, std::mt19937& random,
                  std::size_t& notesLost) {
  std::uniform_int_distribution<int> pauseUs(kShortestPauseUs, kLongestPauseUs);
  injector.moveTo(x, pressY);
  std::this_thread::sleep_for(kBeforePress);
  Stroke stroke;
  const std::size_t mark = midi.size();
  stroke.begin = injector.pressButton();
  if (!midi.waitFor(kNoteOn, 1, mark, kArrivalTimeout)) ++notesLost;
  for (int i = 1; i <= count; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
    const int y = pressY - i;
    Move move{bendFromDrag(pressY, y), 0, 0};
    move.at = injector.moveTo(x, y, &move.requested);
    stroke.moves.push_back(move);
  }
  // The press sent the centre bend; the moves' bends follow. A bend still missing is lost.
  midi.waitFor(kPitchBend, static_cast<std::size_t>(count) + 1, mark, kArrivalTimeout);
  injector.releaseButton();
  if (!midi.waitFor(kNoteOff, 1, mark, kArrivalTimeout)) ++notesLost;
  stroke.end = monotonicNanos();
  return stroke;
}

// One line a move, "stroke bend requested moved hook received", times in CLOCK_MONOTONIC
// nanoseconds and -1 for never, for a look at a round's outliers and losses.
void writeMoves(const std::string& path, const LatencyRound& round) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return;
  const std::vector<TimedBend> noStamps;
  for (std::size_t s = 0; s < round.strokes.size(); ++s) {
    const Stroke& stroke = round.strokes[s];
    const std::vector<Arrival> arrivals = arrivalsOf(stroke, round.stamped ? round.stamps.drags : noStamps, round.received);
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
      const Move& move = stroke.moves[i];
      std::fprintf(file, "%zu %d %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", s, move.bend, move.requested, move.at,
                   arrivals[i].hook, arrivals[i].receiver);
    }
  }
  std::fclose(file);
}

}  // namespace

LatencyRound runLatencyRound(const std::string& program, const std::string& scratchStem, int moves,
                             XTestInjector& injector, MidiLog& midi, std::mt19937& random) {
  ProgramSession session(program, scratchStem, injector, midi);
  LatencyRound round;
  const int x = injector.width() / 2;
  const int pressY = injector.height() / 2 + kMovesPerStroke / 2;
  const double cpuBefore = processCpuSeconds(session.pid());
  round.begin = monotonicNanos();
  for (int played = 0; played < moves; played += kMovesPerStroke) {
    round.strokes.push_back(
        playStroke(x, pressY, std::min(kMovesPerStroke, moves - played), injector, midi, random, round.notesLost));
  }
  round.end = monotonicNanos();
  round.cpuSeconds = processCpuSeconds(session.pid()) - cpuBefore;
  round.received = midi.bends();
  const ProgramSession::Ending ending = session.end(round.stamps);
  round.stamped = ending.stamped;
  round.endProblem = ending.problem;
  writeMoves(scratchStem + ".moves", round);
  return round;
}
