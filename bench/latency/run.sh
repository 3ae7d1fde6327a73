#!/usr/bin/env bash
# The input-to-MIDI latency benchmark: a pointer move made by the X server (XTest) to its pitch
# bend at a JACK receiver, split at the program's drag hook, with the frame time, the CPU, the
# rig's floor (a program that draws nothing) and, at 3840x2160, the longest MIDI silence of a
# continuous drag with and without Return. Realtime JACK on its dummy driver at -p 64; each
# size in a virtual X server of its own; one run on a non-realtime synchronous server for
# reference. Prints one table, then whether each target is met.
#
#   bench/latency/run.sh BUILD_DIR [BASELINE_BUILD_DIR]
#
# BUILD_DIR is a build with -DMIDICANVAS_BENCH=ON; its rig and floor measure both designs.
# BASELINE_BUILD_DIR is a second build, measured in rounds alternating with BUILD_DIR's program
# (floor, current, baseline, floor, ...). A baseline with bench/latency in it gives its
# midicanvas_stamped (hook split and frame times); a plain build gives its midicanvas, which
# has move -> receiver, lost moves and CPU only.
#
# Sample sizes, from the environment: LATENCY_ROUNDS (5 a design and size), LATENCY_MOVES (100
# a round), LATENCY_SILENCE_ROUNDS (4, two drags each), LATENCY_REFERENCE (1; 0 skips the
# non-realtime run). LATENCY_KEEP=DIR keeps every round's raw files there (STEM.moves: each
# move's times; STEM.stamps, STEM.out, STEM.err: the program's stamps and output).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/bench/rig/rig.sh"

need_builds "bench/latency/run.sh BUILD_DIR [BASELINE_BUILD_DIR]" "$@"
rounds="${LATENCY_ROUNDS:-5}"
moves="${LATENCY_MOVES:-100}"
silence_rounds="${LATENCY_SILENCE_ROUNDS:-4}"
reference="${LATENCY_REFERENCE:-1}"

need_tools "$1" bench_latency_rig bench_latency_floor midicanvas_stamped
bin="$(cd "$1" && pwd)/bin"

# program_in BUILD_DIR: the program of a build, stamped where the build has it.
program_in() {
  local dir
  dir="$(cd "$1" && pwd)/bin"
  if [ -x "$dir/midicanvas_stamped" ]; then echo "$dir/midicanvas_stamped"
  elif [ -x "$dir/midicanvas" ]; then echo "$dir/midicanvas"
  else log "no midicanvas in $dir"; return 1
  fi
}
programs=(--floor "$bin/bench_latency_floor" --current "$(program_in "$1")")
[ $# -eq 2 ] && programs+=(--baseline "$(program_in "$2")")

out="$(mktemp -d)"
keep="${LATENCY_KEEP:-}"
trap 'cleanup; if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$out"/. "$keep"/; fi; rm -rf "$out"' EXIT

# measure NAME SIZE RIG_OPTIONS...: one rig run in a fresh X server of that size; its rows go
# to $out/NAME.rows. Every wait inside the rig is bounded; the time-out bounds the whole.
failed=0
measure() {
  local name="$1" size="$2" status=0
  shift 2
  log "latency at $size, $name"
  start_xvfb "$size"
  mkdir -p "$out/$name"
  timeout 3600 "$bin/bench_latency_rig" --scratch "$out/$name" "${programs[@]}" "$@" \
    >"$out/$name.rows" 2>"$out/$name.log" || status=$?
  stop_last_started
  if [ "$status" -ne 0 ]; then
    failed=1
    log "the rig reported failures at $size ($name):"
    sed 's/^/  /' "$out/$name.log" >&2
  fi
}

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
free_stale_jack_entries
start_bench_jack "midicanvas-latency-$$" 64 -R
measure realtime-1920x1080 1920x1080 --rounds "$rounds" --moves "$moves"
measure realtime-3840x2160 3840x2160 --rounds "$rounds" --moves "$moves" --silence-rounds "$silence_rounds"
stop_last_started
if [ "$reference" = 1 ]; then
  start_bench_jack "midicanvas-latency-sync-$$" 64 -S --no-realtime
  measure reference-1920x1080 1920x1080 --rounds $(( (rounds + 1) / 2 )) --moves "$moves"
  stop_last_started
fi

# table ROWS_FILE...: the rows of each file in a column of its own, then the verdicts.
table() {
  awk -F '\t' -v files="$#" '
    BEGIN { for (i = 1; i < ARGC; i++) columnOf[ARGV[i]] = i }
    { column = columnOf[FILENAME] }
    $1 == "verdict" { verdicts[++verdictCount] = $2; next }
    {
      key = $1 SUBSEP $2
      if (!(key in seen)) { seen[key] = 1; order[++rowCount] = key; figure[rowCount] = $1; design[rowCount] = $2 }
      cell[key, column] = $3
      if ($4 != "") target[key] = $4
    }
    END {
      for (i = 1; i <= rowCount; i++) {
        key = order[i]
        line = "| " (figure[i] == figure[i - 1] ? "" : figure[i]) " | " design[i] " |"
        for (c = 1; c <= files; c++) line = line " " ((key, c) in cell ? cell[key, c] : "-") " |"
        print line " " target[key] " |"
      }
      print ""
      for (i = 1; i <= verdictCount; i++) print "- " verdicts[i]
    }' "$@"
}

echo "Input to MIDI (ms), realtime JACK (jackd -R, dummy driver, -p 64 at 48 kHz, one period 1.33 ms):"
echo
echo "| figure | design | 1920x1080 | 3840x2160 | target |"
echo "|---|---|---|---|---|"
table "$out/realtime-1920x1080.rows" "$out/realtime-3840x2160.rows"
if [ "$reference" = 1 ]; then
  echo
  echo "For reference, a non-realtime synchronous server (jackd -S --no-realtime, -p 64):"
  echo
  echo "| figure | design | 1920x1080 | target |"
  echo "|---|---|---|---|"
  table "$out/reference-1920x1080.rows" | grep -v '^- '
fi
echo
echo "Programs: ${programs[*]}"
echo "Load average (1, 5, 15 min) before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores."
echo "Samples: $rounds rounds of $moves moves a design and size, alternating; $silence_rounds silence rounds of two 3 s drags at 3840x2160."
exit "$failed"
