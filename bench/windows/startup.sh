#!/usr/bin/env bash
# startup.sh LINUX_BUILD WINDOWS_BUILD [ROUNDS]: start-up to the first frame of the native Linux
# program and of midicanvas.exe under Wine, in alternating rounds in one virtual X server:
# from the start of the process until a screenshot shows the canvas. Needs the Windows stage's
# prefix (build-win/wine) and probe (build-win/host/screenProbe). Prints the median of each.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/bench/rig/rig.sh"
source "$ROOT/scripts/windows/wine.sh"
trap 'stop_wine; cleanup' EXIT

linux="$1/bin/midicanvas"
windows="$2/bin/midicanvas.exe"
rounds="${3:-5}"
probe="$ROOT/build-win/host/screenProbe"
shot="$(mktemp --suffix=.xwd)"

start_xvfb 1366x768
start_wine "$ROOT/build-win/wine"
canvas_shown() { xwd -root -silent >"$shot" && [ "$("$probe" pixels "$shot" 683,700)" = "1366x768 255,255,255" ]; }

# first_frame_ms COMMAND...: milliseconds from the start until the canvas shows; then Escape.
first_frame_ms() {
  local start end pid
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  wait_for 60 "the canvas" canvas_shown
  end=$(date +%s%N)
  xdotool key Escape
  wait "$pid" || true
  echo $(((end - start) / 1000000))
}


native=()
wine=()
for _ in $(seq "$rounds"); do
  native+=("$(first_frame_ms "$linux")")
  wine+=("$(first_frame_ms "$ROOT/scripts/windows/wine-run.sh" "$windows")")
done
rm -f "$shot"
echo "start-up to the first frame, median of $rounds: native Linux $(printf '%s\n' "${native[@]}" | median) ms" \
     "(${native[*]}), Windows exe under Wine $(printf '%s\n' "${wine[@]}" | median) ms (${wine[*]})"
