#!/usr/bin/env bash
# Start -> play -> Escape, many times over, against each kind of MIDI setup the program can
# meet at its end: a realtime JACK server, a synchronous one without realtime scheduling (an
# asynchronous one drops a late client's MIDI, which would hide what this looks for), none at all, and a
# stale entry in libjack's registry (a server killed under its name). Every run must end by
# itself with status 0; any other ending is printed with the end of the program's output.
#
#   scripts/soak-exit.sh [BUILD_DIR] [CYCLES_PER_SETUP]     (defaults: build, 50)
set -uo pipefail
source "$(dirname "$0")/lib/common.sh"

build_dir="$(cd "${1:-$ROOT/build}" && pwd)"
cycles="${2:-50}"
program="$build_dir/bin/midicanvas"
[ -x "$program" ] || { log "no program at $program: build first"; exit 1; }

scratch="$(mktemp -d)"
trap 'cleanup; rm -rf "$scratch"' EXIT
start_xvfb 1366x768

# play_once LABEL: one run of the program, played and ended with Escape; prints a line for a
# run that did not end with status 0 within 20 s, and returns 1 then.
play_once() {
  local label="$1" pid status
  "$program" >"$scratch/out.txt" 2>&1 &
  pid=$!
  wait_for 10 "the program's window" xdotool search --sync --onlyvisible --pid "$pid" || true
  xdotool mousemove 300 300 mousedown 1 mousemove 400 350 mousemove 600 250 key F2 mouseup 1 \
    mousemove 700 500 mousedown 1 key Escape >/dev/null 2>&1
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    printf '%s: still running after 20 s\n' "$label"
    tail -n 5 "$scratch/out.txt"
    return 1
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] && return 0
  printf '%s: ended with status %s\n' "$label" "$status"
  tail -n 5 "$scratch/out.txt"
  return 1
}

# soak SETUP: the cycles against one setup; counts the runs that failed.
failures=0
soak() {
  local setup="$1" i failed=0
  for i in $(seq "$cycles"); do play_once "$setup run $i" || failed=$((failed + 1)); done
  log "$setup: $cycles runs, $failed did not end with status 0"
  failures=$((failures + failed))
}

# with_server NAME KIND: a JACK server of that kind (see jackd_options) for the next soak, with
# the MIDI monitor's two input ports as the program's ports 1 and 2.
with_server() {
  MIDICANVAS_JACK_KIND="$2" start_jack "$1" || return 1
  start_midimon "$build_dir/bin" "$scratch/midi.txt"
}
# end_server [SIGNAL]: ends the monitor, then the server; a note that began and never ended at
# the monitor is a failure.
end_server() {
  local ons offs
  kill -TERM "$MIDIMON_PID" 2>/dev/null
  wait "$MIDIMON_PID" 2>/dev/null
  kill -"${1:-TERM}" "$JACK_PID" 2>/dev/null
  wait "$JACK_PID" 2>/dev/null
  ons="$(grep -c "note-on" "$scratch/midi.txt")"
  offs="$(grep -c "note-off" "$scratch/midi.txt")"
  if [ "$ons" -eq "$offs" ]; then
    log "$ons notes began and all ended at the monitor"
    return 0
  fi
  log "$ons note-ons but $offs note-offs reached the monitor"
  failures=$((failures + 1))
}

free_stale_jack_entries
with_server "mc-soak-rt-$$" async-realtime && soak "realtime JACK"
end_server
with_server "mc-soak-nort-$$" sync && soak "JACK without realtime"
end_server
export JACK_DEFAULT_SERVER="mc-soak-absent-$$"
soak "no JACK server"
with_server "mc-soak-stale-$$" sync && end_server KILL
export JACK_DEFAULT_SERVER="mc-soak-stale-$$"
soak "a stale JACK registry entry"
free_stale_jack_entries

log "$failures runs in all did not end with status 0"
[ "$failures" -eq 0 ]
