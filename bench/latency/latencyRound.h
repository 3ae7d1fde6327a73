#pragma once
// One round of the latency measurement: the program started, strokes of one-pixel moves
// upwards from the press at random 20-60 ms intervals, the program ended.
#include <random>
#include <string>
#include <vector>

#include "arrivals.h"
#include "midiLog.h"
#include "stampLog.h"
#include "xtestInjector.h"

struct LatencyRound {
  std::vector<Stroke> strokes;
  std::vector<TimedBend> received;
  bool stamped = false;  // the program wrote stamps; `stamps` holds them
  Stamps stamps;
  int64_t begin = 0;  // the first press
  int64_t end = 0;    // the last release heard
  double cpuSeconds = 0;  // the program's processor time from `begin` to `end`
  std::size_t notesLost = 0;  // note-ons of presses and note-offs of releases never heard
  std::string endProblem;     // how the program ended when that was not a clean exit
};

// Throws std::runtime_error when the program does not start or does not end. Every move's
// times go to STEM.moves.
LatencyRound runLatencyRound(const std::string& program, const std::string& scratchStem, int moves,
                             XTestInjector& injector, MidiLog& midi, std::mt19937& random);
