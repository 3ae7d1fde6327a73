#pragma once
// One round of the silence measurement: the program started, two continuous drags, one with
// Return pressed half-way (the picture is saved while the hand keeps moving) and one without,
// the program ended. The longest silence is the longest gap between consecutive MIDI messages
// at the receiver while the pointer moves.
#include <string>
#include <vector>

#include "midiLog.h"
#include "xtestInjector.h"

struct SilenceDrag {
  bool withReturn;
  double longestSilenceMs;
  // The injector's own longest gap between moves: a stall of the X server (which the program's
  // swaps keep busy) that no design of the program can remove.
  double longestMoveGapMs;
};

struct SilenceRound {
  std::vector<SilenceDrag> drags;
  std::string endProblem;  // how the program ended when that was not a clean exit
};

// The drag with Return comes first when `returnFirst`. What the round saved is deleted from
// the data folder beside `program`. Throws std::runtime_error as runLatencyRound does.
SilenceRound runSilenceRound(const std::string& program, const std::string& scratchStem, bool returnFirst,
                             XTestInjector& injector, MidiLog& midi);
