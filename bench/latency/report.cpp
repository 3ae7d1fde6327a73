/*
 * Prints one screen size's figures as tab-separated rows, then verdict lines against fixed
 * targets. Each row group lists the floor before the programs, except frame time, which lists only
 * the programs. Cells are built from DesignFigures through distributionOf, and a design with no
 * completed round prints a placeholder instead of numbers. Verdicts compare each program's p99s
 * with absolute targets or the floor, its median silences with and without Return, and the first
 * program's frame rate and CPU per frame with the second's.
 */
#include "report.h"

#include <cstdio>

#include "percentiles.h"

namespace {

// Milliseconds: a program's receiver p99 passes at 2 or at the floor's p99 plus 1, its hook p99 at
// 1, and Return may add 5 to the median longest silence.
constexpr double kReceiverTargetMs = 2.0;
constexpr double kAboveFloorMs = 1.0;
constexpr double kHookTargetMs = 1.0;
constexpr double kReturnSilenceTargetMs = 5.0;
// "No worse than today" for frame rate and processor time, with room for this machine's noise.
constexpr double kNoiseAllowance = 0.05;

// Always passes four doubles, and printf ignores those the pattern leaves unused, so every pattern
// must take only doubles, at most four; snprintf cuts text past 159 characters.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

std::string distributionCell(const std::vector<double>& values) {
  const Distribution d = distributionOf(values);
  return format("%.2f / %.2f / %.2f / %.1f", d.p50, d.p90, d.p99, d.max);
}

double p99(const std::vector<double>& values) { return distributionOf(values).p99; }

double median(const std::vector<double>& values) { return distributionOf(values).p50; }

void row(const std::string& figure, const DesignFigures& design, const std::string& cell, const std::string& target) {
  std::printf("%s\t%s\t%s\t%s\n", figure.c_str(), design.name.c_str(), cell.c_str(), target.c_str());
}

void verdict(const std::string& size, const std::string& text, bool met, const std::string& target) {
  std::printf("verdict\t%s %s: %s (target %s)\n", size.c_str(), text.c_str(), met ? "met" : "NOT met", target.c_str());
}

// Notes are counted against twice the presses, a note-on and a note-off each: 4 strokes of 50
// moves with one note lost read "(lost 0 of 200; 1 of 8 notes)".
std::string receiverCell(const DesignFigures& d) {
  if (!d.anyRound) return "no round completed";
  std::string cell = distributionCell(d.moveToReceiverMs) + " (lost " + std::to_string(d.lost) + " of " +
                     std::to_string(d.moves);
  if (d.notesLost > 0) cell += "; " + std::to_string(d.notesLost) + " of " + std::to_string(2 * d.presses) + " notes";
  cell += ")";
  if (d.failedRounds > 0) cell += " [" + std::to_string(d.failedRounds) + " rounds failed]";
  if (d.badEndings > 0) cell += " [" + std::to_string(d.badEndings) + " rounds ended in a crash]";
  return cell;
}

std::string hookCell(const DesignFigures& d, const std::vector<double>& values, bool showUnhooked) {
  if (!d.anyRound) return "no round completed";
  if (!d.stamped) return "no stamps (a build without midicanvas_stamped)";
  std::string cell = distributionCell(values);
  // Only the move -> hook row passes showUnhooked, so these counts are not repeated on the hook ->
  // receiver row.
  if (showUnhooked && d.unhooked > 0) cell += " (" + std::to_string(d.unhooked) + " never at the hook)";
  if (showUnhooked && d.hookedBeforeSync > 0) cell += " (" + std::to_string(d.hookedBeforeSync) + " before the XSync)";
  return cell;
}

// Each guard gives 0 for an empty span or no frames; e.g. 600 frames and 1.2 s of CPU over 10 s
// make 60 fps, 2.00 ms a frame and 12%.
double framesPerSecond(const DesignFigures& d) { return d.spanSeconds > 0 ? static_cast<double>(d.frames) / d.spanSeconds : 0; }

double cpuMsPerFrame(const DesignFigures& d) { return d.frames > 0 ? 1000 * d.cpuSeconds / static_cast<double>(d.frames) : 0; }

double cpuPercent(const DesignFigures& d) { return d.spanSeconds > 0 ? 100 * d.cpuSeconds / d.spanSeconds : 0; }

std::string frameCell(const DesignFigures& d) {
  // Without intervals, a stamped design had no round with two frames in its span; an unstamped one
  // has no frames to count.
  if (d.frameIntervalsMs.empty()) return d.stamped ? "no frames" : "no stamps";
  const Distribution f = distributionOf(d.frameIntervalsMs);
  return format("%.2f / %.2f; %.0f fps", f.p50, f.p99, framesPerSecond(d));
}

std::string cpuCell(const DesignFigures& d) {
  if (!d.anyRound) return "no round completed";
  std::string cell = format("%.0f%%", cpuPercent(d));
  if (d.frames > 0) cell += format("; %.2f ms a frame", cpuMsPerFrame(d));
  return cell;
}

std::string silenceCell(const std::vector<double>& values) {
  if (values.empty()) return "no drag completed";
  const Distribution s = distributionOf(values);
  // The count goes through double because format takes only doubles.
  return format("median %.1f, worst %.1f (%.0f drags)", s.p50, s.max, static_cast<double>(s.count));
}

std::string gapCell(const std::vector<double>& values) {
  if (values.empty()) return "-";
  const Distribution g = distributionOf(values);
  return format("median %.1f, worst %.1f", g.p50, g.max);
}

void printRows(const DesignFigures& floor, const std::vector<const DesignFigures*>& programs, bool withSilence) {
  // The floor comes first, and d == &floor picks its own target text.
  std::vector<const DesignFigures*> all = {&floor};
  all.insert(all.end(), programs.begin(), programs.end());
  const std::string toReceiver = "move -> receiver, ms: p50 / p90 / p99 / max";
  for (const DesignFigures* d : all) {
    row(toReceiver, *d, receiverCell(*d), d == &floor ? "the rig's floor" : "p99 <= 2 ms, or <= the floor's p99 + 1 ms");
  }
  for (const DesignFigures* d : all) {
    row("move -> hook, ms: p50 / p90 / p99 / max", *d, hookCell(*d, d->moveToHookMs, true),
        d == &floor ? "X and GLFW alone" : "p99 <= 1 ms");
  }
  for (const DesignFigures* d : all) {
    row("hook -> receiver, ms: p50 / p90 / p99 / max", *d, hookCell(*d, d->hookToReceiverMs, false),
        d == &floor ? "the MIDI kit and JACK alone" : "");
  }
  for (const DesignFigures* d : all) {
    row("the injector's XSync round trip for a move (how late a move's stamp may be), ms", *d,
        d->anyRound ? distributionCell(d->xSyncMs) : "no round completed", "");
  }
  // Frame time is shown for the programs only, not the floor.
  for (const DesignFigures* d : programs) {
    row("frame time during the strokes, ms: p50 / p99; frame rate", *d, frameCell(*d), "no worse than today");
  }
  for (const DesignFigures* d : all) {
    row("CPU of the program during the strokes: % of one core; per frame", *d, cpuCell(*d),
        d == &floor ? "" : "no worse than today");
  }
  // Silence rows appear only when withSilence is set.
  if (!withSilence) return;
  for (const DesignFigures* d : all) {
    row("longest silence at the receiver in a continuous drag, ms: without Return", *d,
        silenceCell(d->silenceWithoutReturnMs), "");
  }
  for (const DesignFigures* d : all) {
    row("longest silence at the receiver in a continuous drag, ms: with Return", *d, silenceCell(d->silenceWithReturnMs),
        d == &floor ? "(the floor ignores Return)" : "<= without Return + 5 ms");
  }
  for (const DesignFigures* d : all) {
    row("the injector's longest gap between moves in those drags (X server stalls), ms: without / with Return", *d,
        gapCell(d->moveGapWithoutReturnMs) + " / " + gapCell(d->moveGapWithReturnMs), "");
  }
}

void printVerdicts(const std::string& size, const DesignFigures& floor, const std::vector<const DesignFigures*>& programs,
                   bool withSilence) {
  for (const DesignFigures* d : programs) {
    // A program with no received moves gets no receiver verdict.
    if (!d->moveToReceiverMs.empty()) {
      const double value = p99(d->moveToReceiverMs);
      const bool haveFloor = !floor.moveToReceiverMs.empty();
      // The floor gives a second way to pass: a floor p99 of 1.40 makes the bound 2.40, so a
      // program at 2.30 meets the target though above 2 ms; without floor figures only the 2 ms
      // target counts.
      const double floorBound = haveFloor ? p99(floor.moveToReceiverMs) + kAboveFloorMs : 0;
      verdict(size, d->name + ": move -> receiver p99 " + format("%.2f ms", value),
              value <= kReceiverTargetMs || (haveFloor && value <= floorBound),
              haveFloor ? format("<= %.0f ms, or <= %.2f ms, the floor's p99 + 1 ms", kReceiverTargetMs, floorBound)
                        : format("<= %.0f ms; the floor has no figure", kReceiverTargetMs));
    }
    // An unstamped program has no hook times, so it gets no hook verdict.
    if (d->stamped && !d->moveToHookMs.empty()) {
      const double value = p99(d->moveToHookMs);
      verdict(size, d->name + ": move -> hook p99 " + format("%.2f ms", value), value <= kHookTargetMs,
              format("<= %.0f ms", kHookTargetMs));
    }
    if (withSilence && !d->silenceWithReturnMs.empty() && !d->silenceWithoutReturnMs.empty()) {
      // Medians, not worst cases: 12.0 ms with Return and 9.5 without add 2.5, which meets the 5
      // ms target.
      const double added = median(d->silenceWithReturnMs) - median(d->silenceWithoutReturnMs);
      verdict(size, d->name + ": Return adds " + format("%.1f ms", added) + " to the longest silence (medians)",
              added <= kReturnSilenceTargetMs, format("<= %.0f ms", kReturnSilenceTargetMs));
    }
  }
  // Frame rate and CPU compare the current design, first, with the baseline, second, so both must
  // be there.
  if (programs.size() < 2) return;
  const DesignFigures& current = *programs[0];
  const DesignFigures& baseline = *programs[1];
  // With no frames in span, fps and ms per frame would both be 0, so the comparison is skipped and
  // the line names the design lacking them, the current one if both do.
  if (current.frames == 0 || baseline.frames == 0) {
    std::printf("verdict\t%s %s against %s: frame rate and CPU not compared (no frame stamps from %s)\n", size.c_str(),
                current.name.c_str(), baseline.name.c_str(), current.frames == 0 ? current.name.c_str() : baseline.name.c_str());
    return;
  }
  // 5% each way: a baseline at 60 fps and 2.00 ms a frame needs the current design at 57 fps or
  // more and 2.10 ms or less.
  const bool met = framesPerSecond(current) >= (1 - kNoiseAllowance) * framesPerSecond(baseline) &&
                   cpuMsPerFrame(current) <= (1 + kNoiseAllowance) * cpuMsPerFrame(baseline);
  verdict(size,
          current.name + " against " + baseline.name + ": " +
              format("%.0f against %.0f fps, %.2f against %.2f ms of CPU a frame", framesPerSecond(current),
                     framesPerSecond(baseline), cpuMsPerFrame(current), cpuMsPerFrame(baseline)),
          met, "no worse than the baseline, 5% allowed for noise");
}

}  // namespace

void printReport(const std::string& size, const DesignFigures& floor, const std::vector<const DesignFigures*>& programs,
                 bool withSilence) {
  printRows(floor, programs, withSilence);
  printVerdicts(size, floor, programs, withSilence);
}
