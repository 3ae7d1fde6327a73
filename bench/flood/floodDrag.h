#pragma once
// One drag of the flood benchmark: the button held and the pointer moved at a fixed rate for a
// fixed time, then released, with what the receiver made of it.
#include <cstdint>
#include <string>
#include <vector>

#include "midiLog.h"
#include "xtestInjector.h"

struct FloodPlan {
  std::string name;        // "drag" (both axes), "vertical" (every bend differs from the last)
  int movesPerSecond = 0;
  bool vertical = false;
  double seconds = 10;
};

struct FloodDrag {
  int moves = 0;                        // moves injected
  double secondsTaken = 0;              // from the first move to the release
  double noteOffAfterReleaseMs = -1;    // -1: no note-off arrived
  std::vector<double> bendLatenciesMs;  // each bend that arrived, from the move it came from
  int bendsArrived = 0;
  int bendsUnmatched = 0;  // bends that came from no move made (a wrong value), or out of order
  int noteOns = 0;
  int noteOffs = 0;
  bool notesInOrder = false;  // one note-on, then one note-off after the last bend
};

// Throws std::runtime_error when the press plays no note.
FloodDrag playFloodDrag(const FloodPlan& plan, XTestInjector& injector, MidiLog& midi);
