#!/usr/bin/env bash
# return-held.sh BIN_DIR [OTHER_BIN_DIR] [ROUNDS] [SIZE]: Return held down for 6 s in the real
# program at SIZE (3840x2160 unless given), in a virtual X server of its own with key repeat
# on (about 25 presses a second after 660 ms), while a stroke is drawn. Each round starts the
# program from a copy of its binary in a scratch folder, so the pictures land there; two
# programs are measured in alternating rounds in one run, so that a busy machine weighs on
# both alike. Prints, per round: the program's peak memory (VmHWM), the pictures saved, and
# how long it took to end after Escape; then the median of each per program.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/bench/rig/rig.sh"

programs=("$1/midicanvas")
[ -n "${2:-}" ] && programs+=("$2/midicanvas")
rounds="${3:-3}"
size="${4:-3840x2160}"
w="${size%x*}"
h="${size#*x}"
scratch="$(mktemp -d)"
trap 'cleanup; rm -rf "$scratch"' EXIT

start_xvfb "$size"

# round INDEX PROGRAM: one round; prints "peak_rss_mib N pictures N exit_ms N".
round() {
  local dir="$scratch/$1" pid id hwm start end
  mkdir -p "$dir"
  cp "$2" "$dir/midicanvas"
  "$dir/midicanvas" >"$dir/console.txt" 2>&1 &
  pid=$!
  local deadline=$(( $(date +%s) + 60 ))
  until id=$(xwininfo -root -children 2>/dev/null | awk -v g="${w}x${h}+0+0" 'index($0, g) {print $1; exit}') &&
        [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; do
    if [ "$(date +%s)" -ge "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then
      log "midicanvas did not show its window; it printed:"
      cat "$dir/console.txt" >&2
      return 1
    fi
    sleep 0.1
  done
  sleep 1
  xdotool mousemove 200 200 mousedown 1 mousemove 1600 900
  xdotool keydown Return
  # The stroke goes on while Return repeats, as a performer's would.
  for i in $(seq 30); do
    xdotool mousemove $((200 + i * 100)) $((900 + (i % 2) * 400))
    sleep 0.2
  done
  xdotool keyup Return mouseup 1
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  start=$(date +%s%N)
  xdotool key Escape
  wait "$pid" || true
  end=$(date +%s%N)
  echo "peak_rss_mib $((hwm / 1024)) pictures $(find "$dir/data" -name 'IMG*.png' 2>/dev/null | wc -l) exit_ms $(((end - start) / 1000000))"
  rm -rf "$dir"
}

field() { awk -v k="$1" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }

for r in $(seq "$rounds"); do
  for p in "${!programs[@]}"; do
    result="$(round "$r-$p" "${programs[$p]}")"
    echo "${programs[$p]} round $r: $result"
    echo "$result" >>"$scratch/results-$p"
  done
done
echo
echo "Return held 6 s at $size, median of $rounds rounds:"
for p in "${!programs[@]}"; do
  echo "  ${programs[$p]}: peak memory $(field peak_rss_mib <"$scratch/results-$p" | median) MiB," \
       "$(field pictures <"$scratch/results-$p" | median) pictures saved," \
       "ended $(field exit_ms <"$scratch/results-$p" | median) ms after Escape"
done
