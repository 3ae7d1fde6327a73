#!/usr/bin/env bash
# e2e.sh BUILD PROBE: plays BUILD's midicanvas.exe end to end under Wine, in the X server of
# DISPLAY and the prefix of WINEPREFIX with the tests' MIDI driver installed, driven by
# xdotool like a performer: a stroke's exact MIDI bytes on port 1 and its pixels on the screen,
# F2 F2 stepping to the other port, an unhandled key's log line, Return's picture beside the
# exe with the stroke's pixels, the failure text when the data folder cannot be written,
# Escape ending with status 0, and a logoff with the pen down ending the note. PROBE is screenProbe, built for this machine. Each run keeps its
# folder (console output, MIDI log, last screenshot) in BUILD/e2e.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
trap cleanup EXIT

build="$1"
probe="$2"
scratch="$build/e2e"
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
program=""
dir=""

fail() {
  log "under Wine: $*"
  failures=$((failures + 1))
}

shot() { xwd -root -silent >"$dir/screen.xwd"; }
pixels() { shot && "$probe" pixels "$dir/screen.xwd" "$@"; }
status_shows() { shot && "$probe" status "$dir/screen.xwd" "$1"; }
# The canvas is drawn: white where nothing else is.
canvas_shown() { [ "$(pixels 683,700)" = "1366x768 255,255,255" ]; }
midi_lines() { grep -c . "$dir/midi.log" 2>/dev/null || true; }
has_midi_lines() { [ "$(midi_lines)" -ge "$1" ]; }
# A Windows console program ends its lines with CR LF.
said() { cat "$dir/stdout.txt" "$dir/stderr.txt" | tr -d '\r' | grep -qxF -- "$1"; }

# launch NAME: the program as a copy in a folder of its own (so its data folder is this run's
# alone), started from another working folder; returns once its canvas is on the screen.
launch() {
  dir="$scratch/$1"
  mkdir -p "$dir/bin/data" "$dir/work"
  cp "$build/bin/midicanvas.exe" "$dir/bin/"
  (cd "$dir/work" && MIDICANVAS_TEST_MIDI_LOG="Z:$dir/midi.log" MIDICANVAS_WINE_TIMEOUT=120 \
     exec "$ROOT/scripts/windows/wine-run.sh" "$dir/bin/midicanvas.exe" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  program=$!
  CLEANUP_PIDS+=("$program")
  wait_for 60 "the canvas of $1" canvas_shown || { fail "$1: the canvas never appeared"; return 1; }
  # The window takes the keyboard focus when it is shown; let that settle before keys go in.
  sleep 0.5
}

# finish: Escape, then the exit status must be 0.
finish() {
  xdotool key Escape
  local code=0
  wait "$program" || code=$?
  [ "$code" -eq 0 ] || fail "$(basename "$dir"): Escape ended the program with status $code"
}

# On the 1366x768 screen a press at half height is note 60 (3C), half width modulation 63
# (3F); 100 pixels up bends to 8992 (E0 20 46), 100 down to 7392 (E0 60 39); x = 1000 is
# modulation 92 (5C).
# One step at a time: Windows (and so Wine) merges pointer motion that queues up unread, so
# a drag that follows the last one too closely would arrive as one move.
gesture() {
  local step
  for step in "mousemove 683 384" "mousedown 1" "mousemove 683 284" "mousemove 1000 484" "mouseup 1"; do
    # shellcheck disable=SC2086 # the step's words are xdotool's arguments
    xdotool $step
    sleep 0.2
  done
}
expected_gesture() {
  printf '%s\n' "$1 E0 00 40" "$1 B0 01 3F" "$1 90 3C 64" "$1 E0 20 46" "$1 B0 01 3F" \
    "$1 E0 60 39" "$1 B0 01 5C" "$1 80 3C 64"
}

log "end to end under Wine"

if launch play; then
  gesture
  if wait_for 15 "the stroke's MIDI" has_midi_lines 8; then
    [ "$(cat "$dir/midi.log")" = "$(expected_gesture 1)" ] || fail "play: the stroke's MIDI on port 1 differs: $(cat "$dir/midi.log")"
  else
    fail "play: the stroke's MIDI did not arrive ($(midi_lines) of 8 messages)"
  fi
  stroke_shown() { [ "$(pixels 683,334 840,384 683,600)" = "1366x768 0,0,0 0,0,0 255,255,255" ]; }
  wait_for 15 "the stroke on the screen" stroke_shown || fail "play: the stroke is not on the screen: $(pixels 683,334 840,384 683,600)"
  xdotool key F2 F2
  # RtMidi's WinMM back end numbers the device names.
  wait_for 15 "the next port" status_shows "> CHANGED OUTPUT : midicanvas test port 0 0" ||
    fail "play: F2 F2 did not step to port 0: $("$probe" status "$dir/screen.xwd" "> CHANGED OUTPUT : midicanvas test port 0 0")"
  gesture
  if wait_for 15 "the stroke's MIDI on port 0" has_midi_lines 16; then
    [ "$(tail -n 8 "$dir/midi.log")" = "$(expected_gesture 0)" ] || fail "play: the stroke's MIDI on port 0 differs"
  else
    fail "play: the stroke's MIDI on port 0 did not arrive"
  fi
  xdotool key a
  wait_for 15 "the key's log line" said "[notice ] key 97" || fail "play: no log line for the key a"

  xdotool key Return
  wait_for 15 "the saved picture" status_shows "> IMAGE SAVED" || fail "play: Return did not say the picture was saved"
  picture="$(find "$dir/bin/data" -name 'IMG *.png' | head -n 1)"
  if [ -z "$picture" ]; then
    fail "play: no picture in the data folder beside the exe"
  else
    # Both strokes in black on white; the status line is the screen's, not the canvas'.
    [ "$("$probe" pixels "$picture" 683,334 840,384 683,600 30,15)" = "1366x768 0,0,0 0,0,0 255,255,255 255,255,255" ] ||
      fail "play: the picture's pixels differ: $("$probe" pixels "$picture" 683,334 840,384 683,600 30,15)"
  fi
  finish
fi

if launch blocked; then
  # A plain file where the data folder should be.
  rmdir "$dir/bin/data"
  echo "not a folder" >"$dir/bin/data"
  gesture
  xdotool key Return
  # The reason is the system's text for ERROR_DIRECTORY, in Wine's wording.
  text="> IMAGE NOT SAVED : Directory name invalid"
  wait_for 15 "the failure text" status_shows "$text" || fail "blocked: no failure text: $("$probe" status "$dir/screen.xwd" "$text")"
  drawn_back() { [ "$(pixels 683,334)" = "1366x768 0,0,0" ]; }
  wait_for 15 "the stroke drawn back" drawn_back || fail "blocked: the stroke was not drawn back"
  finish
fi

# Last, as it ends the prefix's session: a logoff with the pen down ends the note first. Wine
# kills what is left of the session's processes afterwards, so the status says nothing here.
if launch session; then
  xdotool mousemove 683 384 && sleep 0.2 && xdotool mousedown 1
  if wait_for 15 "the press's MIDI" has_midi_lines 3; then
    timeout 60 wineboot --end-session || fail "session: wineboot --end-session failed"
    wait "$program" || true
    [ "$(cat "$dir/midi.log")" = "$(printf '%s\n' "1 E0 00 40" "1 B0 01 3F" "1 90 3C 64" "1 80 3C 64")" ] ||
      fail "session: the note did not end with the session: $(cat "$dir/midi.log")"
    said "[notice ] ofSessionEnd: ending on logoff or shutdown" || fail "session: no line for the session's end"
  else
    fail "session: the press's MIDI did not arrive"
  fi
fi
[ "$failures" -eq 0 ] || { log "end to end under Wine: $failures failures; the runs' folders are in $scratch"; exit 1; }
log "end to end under Wine: passed"
