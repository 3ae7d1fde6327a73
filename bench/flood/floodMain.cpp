// The flood rig: drags at a fixed rate of pointer moves, injected with XTest with the button
// held, against each design in turn (current, baseline, current, ...) on the one JACK server
// the environment names, with a receiver stamping every arrival on CLOCK_MONOTONIC.
//
//   bench_flood_rig --scratch DIR --period FRAMES --current PROGRAM [--baseline PROGRAM]
//                   [--seconds S] [--rounds N]
//
// Needs DISPLAY and JACK_DEFAULT_SERVER (a server running at FRAMES a period, which only labels
// the rows). Prints one tab-separated row per drag and design on standard output:
//   period drag design moves_per_s note_off_ms_max bend_p50_ms bend_p99_ms bend_max_ms
//   notes_ok rounds dropping_lines bends_arrived moves unmatched
// and on standard error one line per round that failed; exits with 1 after one.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "JackReceiver.h"
#include "floodDrag.h"
#include "percentiles.h"
#include "programSession.h"
#include "rigOptions.h"

namespace {

struct Options {
  std::string scratch;
  std::string period;
  std::map<std::string, std::string> programs;
  double seconds = 10;
  int rounds = 1;
};

Options parse(int argc, char** argv) {
  const RigOptions given(argc, argv, "bench_flood_rig",
                         "bench_flood_rig --scratch DIR --period FRAMES --current PROGRAM [--baseline PROGRAM]\n"
                         "                       [--seconds S] [--rounds N]",
                         {"--scratch", "--period", "--current", "--baseline", "--seconds", "--rounds"});
  Options o;
  o.scratch = given.required("--scratch");
  o.period = given.required("--period");
  o.programs["current"] = given.required("--current");
  if (given.has("--baseline")) o.programs["baseline"] = given.required("--baseline");
  o.seconds = given.positive("--seconds", o.seconds);
  o.rounds = given.count("--rounds", o.rounds, 1);
  return o;
}

int droppingLines(const std::string& errFile) {
  std::ifstream in(errFile);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find("not keeping up, dropping messages") != std::string::npos;
  return n;
}

struct Figures {
  std::vector<double> bendLatencies;
  double noteOffMax = -1;
  bool noNoteOff = false;
  int moves = 0, bendsArrived = 0, unmatched = 0, notesOk = 0, drags = 0, dropping = 0;
  double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const std::vector<FloodPlan> plans = {
      {"drag", 1000, false, options.seconds},
      {"drag", 4000, false, options.seconds},
      {"vertical", 4000, true, options.seconds},
      {"vertical", 100, true, options.seconds},
  };
  std::vector<std::string> order = {"current"};
  if (options.programs.count("baseline") != 0) order.push_back("baseline");
  bool anyProblem = false;
  try {
    XTestInjector injector;
    JackReceiver receiver("", "mc-flood-receiver");
    raiseInjectorPriority("bench_flood_rig");
    MidiLog midi(receiver);
    std::map<std::pair<std::size_t, std::string>, Figures> figures;
    for (int round = 0; round < options.rounds; ++round) {
      for (const std::string& design : order) {
        const std::string stem = options.scratch + "/flood-" + design + "-" + options.period + "-" + std::to_string(round);
        try {
          ProgramSession session(options.programs.at(design), stem, injector, midi);
          for (std::size_t p = 0; p < plans.size(); ++p) {
            const FloodDrag drag = playFloodDrag(plans[p], injector, midi);
            Figures& f = figures[{p, design}];
            f.bendLatencies.insert(f.bendLatencies.end(), drag.bendLatenciesMs.begin(), drag.bendLatenciesMs.end());
            if (drag.noteOffAfterReleaseMs < 0) f.noNoteOff = true;
            f.noteOffMax = std::max(f.noteOffMax, drag.noteOffAfterReleaseMs);
            f.moves += drag.moves;
            f.seconds += drag.secondsTaken;
            f.bendsArrived += drag.bendsArrived;
            f.unmatched += drag.bendsUnmatched;
            f.notesOk += drag.notesInOrder;
            ++f.drags;
          }
          Stamps ignored;
          const std::string problem = session.end(ignored).problem;
          if (!problem.empty()) {
            std::fprintf(stderr, "bench_flood_rig: round %d of %s ended with %s\n", round + 1, design.c_str(), problem.c_str());
            anyProblem = true;
          }
          const int dropping = droppingLines(stem + ".err");
          for (std::size_t p = 0; p < plans.size(); ++p) figures[{p, design}].dropping += dropping;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "bench_flood_rig: round %d of %s failed: %s\n", round + 1, design.c_str(), e.what());
          anyProblem = true;
          injector.releaseButton();
          midi.clear();
        }
      }
    }
    for (std::size_t p = 0; p < plans.size(); ++p) {
      for (const std::string& design : order) {
        const auto it = figures.find({p, design});
        if (it == figures.end()) continue;
        const Figures& f = it->second;
        const Distribution bends = distributionOf(f.bendLatencies);
        char noteOff[32] = "none";
        if (!f.noNoteOff) std::snprintf(noteOff, sizeof noteOff, "%.2f", f.noteOffMax);
        std::printf("%s\t%s %d/s\t%s\t%.0f\t%s\t%.2f\t%.2f\t%.2f\t%d\t%d\t%d\t%d\t%d\t%d\n", options.period.c_str(),
                    plans[p].name.c_str(), plans[p].movesPerSecond, design.c_str(),
                    f.seconds > 0 ? f.moves / f.seconds : 0.0,
                    noteOff,
                    bends.p50, bends.p99, bends.max, f.notesOk, f.drags, f.dropping, f.bendsArrived, f.moves, f.unmatched);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_flood_rig: %s\n", e.what());
    return 1;
  }
  return anyProblem ? 1 : 0;
}
