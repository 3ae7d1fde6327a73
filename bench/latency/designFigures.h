#pragma once
// Everything measured of one program over all its rounds, pooled.
#include <cstddef>
#include <string>
#include <vector>

#include "latencyRound.h"
#include "silenceRound.h"

struct DesignFigures {
  std::string name;
  int failedRounds = 0;
  int badEndings = 0;  // rounds kept whose program crashed or failed on its way out

  std::size_t moves = 0;
  std::size_t lost = 0;       // moves whose bend never reached the receiver
  std::size_t presses = 0;
  std::size_t notesLost = 0;  // of the presses' note-ons and the releases' note-offs
  std::size_t unhooked = 0;   // moves of a stamped program whose bend never reached the hook
  bool stamped = false;       // every round's program wrote stamps
  bool anyRound = false;
  std::vector<double> moveToReceiverMs, moveToHookMs, hookToReceiverMs;
  std::vector<double> xSyncMs;     // each move's request to its XSync's answer
  std::size_t hookedBeforeSync = 0;  // moves whose hook ran before their XSync returned

  std::vector<double> frameIntervalsMs;  // between consecutive draws while the strokes went on
  std::size_t frames = 0;
  double cpuSeconds = 0;
  double spanSeconds = 0;

  std::vector<double> silenceWithoutReturnMs, silenceWithReturnMs;
  std::vector<double> moveGapWithoutReturnMs, moveGapWithReturnMs;

  void add(const LatencyRound& round);
  void add(const SilenceRound& round);
};
