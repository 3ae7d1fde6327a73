#!/usr/bin/env bash
# Builds the benchmarks and prints the figures of midicanvas in one table: pointer-hook costs,
# MIDI latency and loss, PNG encoding against FreeImage, the Return frame, start-up time and
# memory at 1920x1080 and 3840x2160; then the tables of the frames benchmark
# (bench/frames/run.sh), the input-to-MIDI latency benchmark (bench/latency/run.sh) and the
# flood benchmark (bench/flood/run.sh), which measure on servers of their own, and memory with
# Return held down (bench/snapshot/return-held.sh). Each size runs in a virtual X server of its own.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"
source "$ROOT/bench/rig/rig.sh"

ensure_packages $BUILD_PACKAGES $TEST_PACKAGES $BENCH_PACKAGES $RUN_PACKAGES
build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DMIDICANVAS_TESTS=ON -DMIDICANVAS_BENCH=ON
bin="$ROOT/build-bench/bin"
out="$(mktemp -d)"
CLEANUP_DIRS="$out"
trap 'cleanup; rm -rf "$CLEANUP_DIRS"' EXIT

log "MIDI kit"
"$bin/mc_midi_bench" >"$out/midi.txt" 2>/dev/null
log "PNG encoding"
"$bin/bench_snapshot" >"$out/png.txt"

# start_and_measure SIZE: start-up time to the first shown frame and peak memory of the program.
start_and_measure() {
  local size="$1" w="${1%x*}" h="${1#*x}"
  local start end id pid
  start=$(date +%s%N)
  "$bin/midicanvas" >/dev/null 2>&1 &
  pid=$!
  # The window is mapped in the first frame, right before its first draw.
  local deadline=$(( $(date +%s) + 20 ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    id=$(xwininfo -root -children 2>/dev/null | awk -v g="${w}x${h}+0+0" 'index($0, g) {print $1; exit}')
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then break; fi
    kill -0 "$pid" 2>/dev/null || { log "midicanvas ended before its first frame"; return 1; }
  done
  end=$(date +%s%N)
  # A stroke and a save, so the figure includes a snapshot in flight.
  xdotool mousemove 100 100 mousedown 1 mousemove 900 500 mousemove 1500 200 mouseup 1 key Return
  sleep 1
  local hwm
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  xdotool key Escape
  wait "$pid" || true
  rm -f "$bin"/data/IMG*.png
  echo "$size startup_ms $(( (end - start) / 1000000 )) peak_rss_mib $(( hwm / 1024 ))"
}

log "frames"
"$ROOT/bench/frames/run.sh" "$ROOT/build-bench" >"$out/frames.txt" || log "the frames benchmark failed"

log "input-to-MIDI latency"
latency_status=0
"$ROOT/bench/latency/run.sh" "$ROOT/build-bench" >"$out/latency.txt" || latency_status=$?
log "MIDI under a flood of pointer moves"
flood_status=0
"$ROOT/bench/flood/run.sh" "$ROOT/build-bench" >"$out/flood.txt" || flood_status=$?

# The Windows build's figures, once the Windows stage (scripts/windows/stage.sh) has built it.
windows_build="$ROOT/build-win/midicanvas"
windows_figures=""
if [ -x "$windows_build/bin/midicanvas.exe" ]; then
  log "the Windows build"
  x86_64-w64-mingw32-strip -o "$out/midicanvas.exe" "$windows_build/bin/midicanvas.exe"
  windows_figures="Windows: midicanvas.exe stripped $(stat -c %s "$out/midicanvas.exe") bytes; $("$ROOT/bench/windows/startup.sh" "$ROOT/build-bench" "$windows_build" 5)"
fi

free_stale_jack_entries
start_bench_jack "midicanvas-bench-$$" 256 -S --realtime
for size in 1920x1080 3840x2160; do
  log "the program at $size"
  start_xvfb "$size"
  "$bin/bench_app" >"$out/app-$size.txt" 2>/dev/null
  start_and_measure "$size" >"$out/run-$size.txt"
  stop_last_started
done

log "Return held down at 3840x2160"
"$ROOT/bench/snapshot/return-held.sh" "$bin" "" 3 3840x2160 >"$out/return-held.txt"

field() { awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) {print $(i + 1); exit}}' "$1"; }
hook() { grep "$2" "$out/app-$1.txt" | sed -E 's/.*p50 +(-?[0-9.]+) (us|ms) +p95 +(-?[0-9.]+).*/\1 \2 (p95 \3)/'; }
png() { grep "^$1 *$2" "$out/png.txt" | head -1 | awk '{printf "%s ms, %s bytes", $(NF-4), $(NF-2)}'; }

echo
echo "| figure | 1920x1080 | 3840x2160 | target |"
echo "|---|---|---|---|"
echo "| drag hook, MIDI half up to the hand-off, p50 | $(hook 1920x1080 'drag hook, MIDI') | $(hook 3840x2160 'drag hook, MIDI') | <= 5 us |"
echo "| press hook, MIDI half up to the hand-off, p50 | $(hook 1920x1080 'press hook') | $(hook 3840x2160 'press hook') | <= 5 us |"
echo "| drag hook with its drawing, the call, p50 | $(hook 1920x1080 'drawing, the call') | $(hook 3840x2160 'drawing, the call') | <= 50 us |"
echo "| drag with its drawing rasterised, per drag, p50 | $(hook 1920x1080 'drawing, rasterised') | $(hook 3840x2160 'drawing, rasterised') | |"
echo "| a frame with nothing drawn, p50 | $(hook 1920x1080 'frame, nothing') | $(hook 3840x2160 'frame, nothing') | |"
echo "| the Return key alone (read-back, hand-off, canvas clear), p50 | $(hook 1920x1080 'Return key alone') | $(hook 3840x2160 'Return key alone') | <= 16.7 ms at 3840x2160 |"
echo "| the Return frame, p50 | $(hook 1920x1080 'Return frame (') | $(hook 3840x2160 'Return frame (') | |"
echo "| what Return adds to its frame, p50 | $(hook 1920x1080 'Return frame less') | $(hook 3840x2160 'Return frame less') | |"
echo "| the Return frame with a ten-minute take, p50 | $(hook 1920x1080 'Return frame, ten') | $(hook 3840x2160 'Return frame, ten') | no slower than without |"
echo "| the Return frame with no take, p50 | $(hook 1920x1080 'Return frame, no take') | $(hook 3840x2160 'Return frame, no take') | |"
echo "| Return to both files saved, ten-minute take / none, p50 | $(hook 1920x1080 'saved, ten' | cut -d' ' -f1,2) / $(hook 1920x1080 'saved, no take' | cut -d' ' -f1,2) | $(hook 3840x2160 'saved, ten' | cut -d' ' -f1,2) / $(hook 3840x2160 'saved, no take' | cut -d' ' -f1,2) | beside the loop |"
echo "| the ten-minute take's file, saved alone, p50 | $(hook 1920x1080 'file, saved alone') | $(hook 3840x2160 'file, saved alone') | |"
echo "| PNG encode, ours | $(png 1920x1080 'ours (') | $(png 3840x2160 'ours (') | >= 2x faster, no larger |"
echo "| PNG save, FreeImage default | $(png 1920x1080 FreeImage) | $(png 3840x2160 FreeImage) | |"
echo "| start-up to the first frame | $(field "$out/run-1920x1080.txt" startup_ms) ms | $(field "$out/run-3840x2160.txt" startup_ms) ms | |"
echo "| peak memory (with a save in flight) | $(field "$out/run-1920x1080.txt" peak_rss_mib) MiB | $(field "$out/run-3840x2160.txt" peak_rss_mib) MiB | |"
echo "| peak memory, Return held 6 s while drawing (median of 3) | | $(grep -o 'peak memory [0-9]* MiB' "$out/return-held.txt" | cut -d' ' -f3) MiB | bounded |"
echo "| Escape after Return held 6 s, to the end of the program | | $(grep -o 'ended [0-9]* ms' "$out/return-held.txt" | cut -d' ' -f2) ms | a few seconds |"
echo
echo "MIDI kit (private JACK server, dummy driver, -p 256 at 48 kHz):"
sed 's/^/  /' "$out/midi.txt" | grep -E "send call|send to receiver"
echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), Mesa llvmpipe in Xvfb"
echo
[ -z "$windows_figures" ] || { echo "$windows_figures"; echo; }
cat "$out/frames.txt"
echo
cat "$out/latency.txt"
[ "$latency_status" -eq 0 ] || echo "The latency benchmark reported failed rounds (its log lines are above); its figures leave them out."
echo
cat "$out/flood.txt"
[ "$flood_status" -eq 0 ] || echo "The flood benchmark reported failed rounds (its log lines are above); its figures leave them out."
