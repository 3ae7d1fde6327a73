/*
 * Pools one program's rounds: each latency round's strokes are matched move by move through
 * arrivalsOf into counts and millisecond samples, and each silence round's drags go to the with-
 * or without-Return lists.
 */
#include "designFigures.h"

namespace {

double millis(int64_t nanos) { return static_cast<double>(nanos) / 1e6; }

}  // namespace

void DesignFigures::add(const LatencyRound& round) {
  if (!round.endProblem.empty()) ++badEndings;
  // True only while every round added was stamped; the first round sets it by its own flag, so
  // stamped, unstamped, stamped ends false.
  stamped = round.stamped && (stamped || !anyRound);
  anyRound = true;
  const std::vector<TimedBend> noStamps;
  for (const Stroke& stroke : round.strokes) {
    // An unstamped round passes no hook stamps, so each hook is kNever and the continue below
    // skips its hook figures.
    const std::vector<Arrival> arrivals = arrivalsOf(stroke, round.stamped ? round.stamps.drags : noStamps, round.received);
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
      const Arrival& a = arrivals[i];
      const int64_t movedAt = stroke.moves[i].at;
      ++moves;
      xSyncMs.push_back(millis(movedAt - stroke.moves[i].requested));
      if (a.receiver == kNever) ++lost;
      else moveToReceiverMs.push_back(millis(a.receiver - movedAt));
      if (!round.stamped) continue;
      if (a.hook == kNever) {
        ++unhooked;
        continue;
      }
      moveToHookMs.push_back(millis(a.hook - movedAt));
      // A move's time is taken after XSync returns, so a hook can precede it; the move still
      // counts, with a negative time.
      if (a.hook < movedAt) ++hookedBeforeSync;
      if (a.receiver != kNever) hookToReceiverMs.push_back(millis(a.receiver - a.hook));
    }
  }
  presses += round.strokes.size();
  notesLost += round.notesLost;
  int64_t previous = kNever;
  for (const int64_t frame : round.stamps.frames) {
    // Only frames inside the round's span count, and previous restarts each round, so no interval
    // joins two rounds.
    if (frame < round.begin || frame > round.end) continue;
    ++frames;
    if (previous != kNever) frameIntervalsMs.push_back(millis(frame - previous));
    previous = frame;
  }
  cpuSeconds += round.cpuSeconds;
  spanSeconds += static_cast<double>(round.end - round.begin) / 1e9;
}

void DesignFigures::add(const SilenceRound& round) {
  if (!round.endProblem.empty()) ++badEndings;
  for (const SilenceDrag& drag : round.drags) {
    (drag.withReturn ? silenceWithReturnMs : silenceWithoutReturnMs).push_back(drag.longestSilenceMs);
    (drag.withReturn ? moveGapWithReturnMs : moveGapWithoutReturnMs).push_back(drag.longestMoveGapMs);
  }
}
