#pragma once
// When each injected move arrived where it is measured. A stroke's moves go one pixel at a time
// in one direction from the press, so each gives a pitch-bend value of its own within the
// stroke, and a value seen at the hook or at the receiver inside the stroke's span names its
// move. Strokes are apart in time, so the span keeps one stroke's values from another's.
#include <cstdint>
#include <vector>

#include "stampLog.h"

struct Move {
  int bend;           // the value the program sends for it
  int64_t at;         // when the X server had made the event (after XSync)
  int64_t requested;  // when the injector sent the request: the event is no earlier
};

struct Stroke {
  int64_t begin = 0;  // the press
  int64_t end = 0;    // the release has been heard at the receiver
  std::vector<Move> moves;
};

constexpr int64_t kNever = -1;

struct Arrival {
  int64_t hook = kNever;
  int64_t receiver = kNever;
};

// One arrival per move of the stroke, in the stroke's order: the first stamp and the first
// received bend of the move's value inside the stroke's span.
std::vector<Arrival> arrivalsOf(const Stroke& stroke, const std::vector<TimedBend>& hooked,
                                const std::vector<TimedBend>& received);

// The longest gap, in nanoseconds, between consecutive times inside [from, to]; 0 with fewer
// than two such times. `times` is in order.
int64_t longestGap(const std::vector<int64_t>& times, int64_t from, int64_t to);
