#!/usr/bin/env bash
# What frames cost, measured from outside the program (bench_frames): how long "> STARTING"
# stays on the screen, the cores the program and the X server use when nothing happens and
# while a stroke is drawn, and how soon a segment's pixel is on the screen after its move.
# Each round runs in a fresh virtual X server of its size; the designs alternate within a size.
#
#   bench/frames/run.sh BUILD_DIR [BASELINE_BUILD_DIR]
#
# BUILD_DIR is a build with -DMIDICANVAS_BENCH=ON (its bench_frames measures both designs);
# BASELINE_BUILD_DIR is any build of the program. FRAMES_ROUNDS (3) rounds a design and size;
# FRAMES_SIZES ("1280x720 1920x1080 3840x2160"). Prints one table of medians over the rounds.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/bench/rig/rig.sh"

need_builds "bench/frames/run.sh BUILD_DIR [BASELINE_BUILD_DIR]" "$@"
rounds="${FRAMES_ROUNDS:-3}"
sizes="${FRAMES_SIZES:-1280x720 1920x1080 3840x2160}"
need_tools "$1" bench_frames midicanvas
bench="$(cd "$1" && pwd)/bin/bench_frames"
designs=("now:$(cd "$1" && pwd)/bin/midicanvas")
[ $# -eq 2 ] && designs+=("before:$(cd "$2" && pwd)/bin/midicanvas")

out="$(mktemp -d)"
trap 'cleanup; rm -rf "$out"' EXIT

for size in $sizes; do
  for round in $(seq "$rounds"); do
    for design in "${designs[@]}"; do
      name="${design%%:*}"
      log "frames: $name at $size, round $round"
      start_xvfb "$size"
      "$bench" --program "${design#*:}" --xserver "${CLEANUP_PIDS[-1]}" >>"$out/$name-$size.txt" ||
        log "frames: the round failed"
      stop_last_started
    done
  done
done

# figure FILE KEY FIELD: the median over the rounds of a figure's field (1 is the first value).
figure() {
  [ -f "$1" ] || { echo "-"; return; }
  awk -v k="$2" -v f="$3" '$1 == k {print $(f + 1)}' "$1" | median
}

echo "Frames (bench/frames/run.sh), medians of $rounds rounds; cores are program + X server:"
echo
echo "| figure | design | $(echo "$sizes" | sed 's/ / | /g') | target |"
echo "|---|---|$(for s in $sizes; do printf -- '---|'; done)---|"
row() {
  local label="$1" target="$2" design="$3"
  shift 3
  printf '| %s | %s |' "$label" "$design"
  for size in $sizes; do printf ' %s |' "$("$@" "$out/$design-$size.txt")"; done
  printf ' %s |\n' "$target"
}
status() { echo "$(figure "$1" status_s 1) s"; }
cores() { echo "$(figure "$1" "$2" 1) + $(figure "$1" "$2" 2)"; }
idle() { cores "$1" idle_cores; }
stroke() { cores "$1" stroke_cores; }
segment() { echo "$(figure "$1" segment_ms 1) / $(figure "$1" segment_ms 2) / $(figure "$1" segment_ms 4) (min $(figure "$1" segment_ms 3))"; }
for design in "${designs[@]}"; do row '"> STARTING" on screen' '3.33 s +- 0.2' "${design%%:*}" status; done
for design in "${designs[@]}"; do row 'idle, cores' '<= 0.02' "${design%%:*}" idle; done
for design in "${designs[@]}"; do row 'drawing a stroke, cores' '' "${design%%:*}" stroke; done
for design in "${designs[@]}"; do row 'move -> segment on screen, ms p50 / p90 / max' '<= 16.7 + 5' "${design%%:*}" segment; done
