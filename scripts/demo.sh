#!/usr/bin/env bash
# The headless demo: runs the real program in a virtual X server against a private MIDI server,
# plays a short scripted performance on it, and prints what a MIDI monitor received and where
# the picture was saved. For machines without a display; scripts/run.sh calls it there.
# demo.sh [PROGRAM]: runs PROGRAM (scripts/run.sh gives its installed copy), else the build's.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

BIN="$ROOT/build/bin"
[ -x "$BIN/midicanvas" ] && [ -x "$BIN/midimon" ] || build_program
PROGRAM="${1:-$BIN/midicanvas}"

WORK="$(mktemp -d)"
trap 'cleanup; rm -rf "$WORK"' EXIT

WIDTH=1366
HEIGHT=768
start_xvfb "${WIDTH}x${HEIGHT}"
free_stale_jack_entries
start_jack "midicanvas-demo-$$"

# The monitor registers its two inputs before the program starts, so they are the program's
# MIDI ports 0 and 1, and the program plays on port 1 from the start.
start_midimon "$BIN" "$WORK/midi.txt"

"$PROGRAM" >"$WORK/console.txt" 2>&1 &
program=$!
CLEANUP_PIDS+=($program)
if ! wait_for 20 "the program's window" xdotool search --onlyvisible --pid "$program"; then
  if kill -0 "$program" 2>/dev/null; then log "the program is still running"; else log "the program has ended"; fi
  log "what the program printed:"
  cat "$WORK/console.txt" >&2
  exit 1
fi

notes_off() { [ "$(grep -c "note-off" "$WORK/midi.txt")" -ge "$1" ]; }

log "playing: a stroke up and down, F3 F3, another stroke, Return"
cx=$((WIDTH / 2))
cy=$((HEIGHT / 2))
xdotool mousemove $cx $cy mousedown 1
for dy in -40 -80 -120 -160 -120 -80 -40 0 40 80 120 160 80 0; do
  xdotool mousemove $((cx + dy)) $((cy + dy))
  sleep 0.02
done
xdotool mouseup 1
wait_for 10 "the first note-off" notes_off 1
xdotool key F3 F3
xdotool mousemove 300 200 mousedown 1 mousemove 500 300 mousemove 700 250 mousemove 900 350 mouseup 1
wait_for 10 "the second note-off" notes_off 2
xdotool key Return

# Wherever the program keeps its pictures, it names the files it saved on the console.
saved_line() { grep -m1 '^\[notice \] saved "' "$WORK/console.txt"; }
wait_for 20 "the saved picture" saved_line
picture="$(saved_line | sed 's/^\[notice \] saved "\([^"]*\)".*/\1/')"

xdotool key Escape
status=0
wait "$program" || status=$?
kill "$MIDIMON_PID" && wait "$MIDIMON_PID" || true

echo "MIDI received:"
sed 's/^/  /' "$WORK/midi.txt"
echo "picture saved: $picture"
if [ "$status" -ne 0 ]; then
  log "the program ended with status $status; its console:"
  cat "$WORK/console.txt" >&2
  exit "$status"
fi
