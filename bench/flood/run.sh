#!/usr/bin/env bash
# The flood benchmark: the button held and the pointer moved by the X server (XTest) at 1,000
# and 4,000 moves a second, and one vertical-only drag at 4,000 (every bend differs from the
# last) and one at 100, each for FLOOD_SECONDS (10), on a realtime JACK server (jackd -R, dummy
# driver, 48 kHz) at each of FLOOD_PERIODS (64 256 1024 2048) frames a period, with a receiver
# stamping arrivals on CLOCK_MONOTONIC. The designs alternate in one X server and, per period,
# one JACK server. Prints one table, then whether each target is met.
#
#   bench/flood/run.sh BUILD_DIR [BASELINE_BUILD_DIR]
#
# BUILD_DIR is a build with -DMIDICANVAS_BENCH=ON; its rig measures both designs, its
# midicanvas is "current". BASELINE_BUILD_DIR's midicanvas is "baseline". FLOOD_ROUNDS (1)
# rounds of every drag a design and period. FLOOD_KEEP=DIR keeps the programs' output there.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/bench/rig/rig.sh"

need_builds "bench/flood/run.sh BUILD_DIR [BASELINE_BUILD_DIR]" "$@"
periods="${FLOOD_PERIODS:-64 256 1024 2048}"
seconds="${FLOOD_SECONDS:-10}"
rounds="${FLOOD_ROUNDS:-1}"
need_tools "$1" bench_flood_rig midicanvas
bin="$(cd "$1" && pwd)/bin"
programs=(--current "$bin/midicanvas")
[ $# -eq 2 ] && programs+=(--baseline "$(cd "$2" && pwd)/bin/midicanvas")

out="$(mktemp -d)"
keep="${FLOOD_KEEP:-}"
trap 'cleanup; if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$out"/. "$keep"/; fi; rm -rf "$out"' EXIT

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
free_stale_jack_entries
start_xvfb 1920x1080
failed=0
for period in $periods; do
  start_bench_jack "midicanvas-flood-$$-$period" "$period" -R
  log "flood at -p $period"
  mkdir -p "$out/$period"
  status=0
  timeout 1800 "$bin/bench_flood_rig" --scratch "$out/$period" --period "$period" --seconds "$seconds" \
    --rounds "$rounds" "${programs[@]}" >>"$out/rows" 2>"$out/$period.log" || status=$?
  if [ "$status" -ne 0 ]; then
    failed=1
    log "the rig reported failures at -p $period:"
    sed 's/^/  /' "$out/$period.log" >&2
  fi
  stop_last_started
done

echo "MIDI under a flood of pointer moves (realtime JACK, jackd -R, dummy driver, 48 kHz; ${seconds} s drags at 1920x1080):"
echo
echo "| period | drag | design | moves/s made | note-off after release, max (ms) | newest bend after its move p50 / p99 / max (ms) | notes right | \"dropping\" lines (whole session) | bends arrived / moves |"
echo "|---|---|---|---|---|---|---|---|---|"
awk -F '\t' '{
  printf "| %s (%.1f ms) | %s | %s | %s | %s | %.2f / %.2f / %.2f | %s of %s | %s | %s / %s |\n",
    $1, $1 / 48, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13
}' "$out/rows"
echo
# The targets, for the current design: the note-off within one period + 2 ms of the release;
# the newest bend within two periods + 2 ms of its move at p99; every note right and no
# "dropping" line; at 100 moves a second every bend sent.
awk -F '\t' '$3 == "current" {
  period = $1 / 48
  if ($5 == "none" || $5 > period + 2) { bad++; print "- MISSED: -p " $1 ", " $2 ": note-off " $5 " ms after the release (target " period + 2 " ms)" }
  if ($7 > 2 * period + 2) { bad++; print "- MISSED: -p " $1 ", " $2 ": newest bend p99 " $7 " ms (target " 2 * period + 2 " ms)" }
  if ($9 != $10 || $11 != 0) { bad++; print "- MISSED: -p " $1 ", " $2 ": notes right in " $9 " of " $10 ", " $11 " dropping lines" }
  if ($2 ~ / 100\/s$/ && $12 != $13) { bad++; print "- MISSED: -p " $1 ", " $2 ": " $12 " bends for " $13 " moves" }
  rows++
} END { if (rows > 0 && bad == 0) print "- every target met by the current design (" rows " rows)" }' "$out/rows"
echo
echo "Programs: ${programs[*]}"
echo "Load average (1, 5, 15 min) before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores."
exit "$failed"
