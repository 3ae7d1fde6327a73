// The latency rig: injects pointer moves with XTest, receives the program's MIDI on JACK, and
// measures programs in alternating rounds (floor, current, baseline, floor, current, ...) in
// one X server and one JACK server, so the machine's noise falls on every design alike.
//
//   bench_latency_rig --scratch DIR --floor PROGRAM --current PROGRAM [--baseline PROGRAM]
//                     [--rounds N] [--moves N] [--silence-rounds N] [--seed N]
//
// Needs DISPLAY and JACK_DEFAULT_SERVER. Prints report.h's rows on standard output, and on
// standard error one line per round that failed (left out of the figures) or whose program
// did not end cleanly (kept); exits with 1 after either, 2 on bad use.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "JackReceiver.h"
#include "designFigures.h"
#include "monotonicClock.h"
#include "report.h"
#include "rigOptions.h"

namespace {

struct Options {
  std::string scratch;
  std::map<std::string, std::string> programs;  // floor, current, baseline
  int rounds = 5;
  int moves = 100;
  int silenceRounds = 0;
  unsigned seed = 1;
};

Options parse(int argc, char** argv) {
  const RigOptions given(argc, argv, "bench_latency_rig",
                         "bench_latency_rig --scratch DIR --floor PROGRAM --current PROGRAM [--baseline PROGRAM]\n"
                         "                         [--rounds N] [--moves N] [--silence-rounds N] [--seed N]",
                         {"--scratch", "--floor", "--current", "--baseline", "--rounds", "--moves", "--silence-rounds",
                          "--seed"});
  Options o;
  o.scratch = given.required("--scratch");
  o.programs["floor"] = given.required("--floor");
  o.programs["current"] = given.required("--current");
  if (given.has("--baseline")) o.programs["baseline"] = given.required("--baseline");
  o.rounds = given.count("--rounds", o.rounds);
  o.moves = given.count("--moves", o.moves);
  o.silenceRounds = given.count("--silence-rounds", o.silenceRounds);
  o.seed = static_cast<unsigned>(given.count("--seed", static_cast<int>(o.seed)));
  return o;
}

// The receiver's stamps come from steady_clock, the injector's from CLOCK_MONOTONIC: they
// must be one clock.
void checkClocks() {
  const int64_t a = monotonicNanos();
  const int64_t b = monotonicNanos(std::chrono::steady_clock::now());
  if (b - a < 0 || b - a > 1000000) {
    std::fprintf(stderr, "bench_latency_rig: steady_clock is not CLOCK_MONOTONIC here; the figures would be wrong\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  checkClocks();
  try {
    XTestInjector injector;
    JackReceiver receiver("", "mc-latency-receiver");
    // After the receiver's helper threads exist, so they keep their own scheduling.
    raiseInjectorPriority("bench_latency_rig");
    MidiLog midi(receiver);
    std::mt19937 random(options.seed);

    std::vector<std::string> order = {"floor", "current"};
    if (options.programs.count("baseline") != 0) order.push_back("baseline");
    std::map<std::string, DesignFigures> figures;
    for (const std::string& name : order) figures[name].name = name;
    bool anyProblem = false;
    auto attempt = [&](const std::string& name, int round, const char* kind, auto&& measure) {
      try {
        const std::string endProblem =
            measure(options.programs.at(name), options.scratch + "/" + kind + "-" + name + "-" + std::to_string(round));
        if (!endProblem.empty()) {
          std::fprintf(stderr, "bench_latency_rig: %s round %d of %s: the program ended with %s; its figures are kept\n",
                       kind, round + 1, name.c_str(), endProblem.c_str());
          anyProblem = true;
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_latency_rig: %s round %d of %s failed: %s\n", kind, round + 1, name.c_str(), e.what());
        ++figures[name].failedRounds;
        anyProblem = true;
        // A round that failed mid-stroke must not leave the button held for the next program.
        injector.releaseButton();
        midi.clear();
      }
    };
    for (int round = 0; round < options.rounds; ++round) {
      for (const std::string& name : order) {
        attempt(name, round, "latency", [&](const std::string& program, const std::string& stem) {
          const LatencyRound measured = runLatencyRound(program, stem, options.moves, injector, midi, random);
          figures[name].add(measured);
          return measured.endProblem;
        });
      }
    }
    for (int round = 0; round < options.silenceRounds; ++round) {
      for (const std::string& name : order) {
        attempt(name, round, "silence", [&](const std::string& program, const std::string& stem) {
          const SilenceRound measured = runSilenceRound(program, stem, round % 2 == 1, injector, midi);
          figures[name].add(measured);
          return measured.endProblem;
        });
      }
    }

    std::vector<const DesignFigures*> programs = {&figures["current"]};
    if (figures.count("baseline") != 0) programs.push_back(&figures["baseline"]);
    const std::string size = std::to_string(injector.width()) + "x" + std::to_string(injector.height());
    printReport(size, figures["floor"], programs, options.silenceRounds > 0);
    return anyProblem ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_latency_rig: %s\n", e.what());
    return 1;
  }
}
