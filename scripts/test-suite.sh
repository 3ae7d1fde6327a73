#!/usr/bin/env bash
# test-suite.sh MINUTES BUILD_DIR [CTEST_SELECTION...]: the tests of a build that the selection
# (ctest's -L, -R, ... ; every test without one) picks, on JACK servers of the kind
# MIDICANVAS_JACK_KIND names, and the whole suite ended, with every process it started, after
# MINUTES. The cases labelled jack or e2e run one at a time: they drive real servers and a
# software renderer, and timing between them is what they check. The others (label unit or gl
# alone: a build's own code, or OpenGL in an X server of the binary's own) run four at a time.
# After each ctest run it lists the cases whose MIDI JACK lost in late cycles, with the line
# each printed.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

minutes="$1" dir="$2"
shift 2
deadline=$(($(date +%s) + minutes * 60))
status=0

# run_ctest WHAT CTEST_ARGUMENTS...: one ctest run within what is left of the suite's time.
run_ctest() {
  local what="$1" code=0 left count
  shift
  # A selection that picks nothing is no failure: the build may have no such tests.
  count="$(ctest --test-dir "$dir" -N "$@" | sed -n 's/^Total Tests: //p')"
  [ "${count:-0}" -gt 0 ] || return 0
  left=$((deadline - $(date +%s)))
  [ "$left" -gt 0 ] || { log "$what: no time left of the suite's $minutes minutes"; status=1; return 0; }
  log "$what"
  timeout --kill-after=30s "$left" ctest --test-dir "$dir" --output-on-failure "$@" || code=$?
  [ "$code" -eq 124 ] && log "$what: gave up, the suite's $minutes minutes are over"
  [ "$code" -eq 0 ] || status=1
  # A JACK server drops a late client's MIDI, and on a busy machine even a realtime client is
  # late now and then: a case that fails while its server reported late cycles says so ("JACK
  # lost MIDI: ...") and counts as skipped, not failed (tests/CMakeLists.txt). Listed here
  # with the line it printed; where the test's main names the case ("JACK lost MIDI in
  # Suite.Case: ..."), that line.
  awk '/^[0-9]+\/[0-9]+ Test: /{name=$3}
       /^JACK lost MIDI in /{print "skipped " name ": " $0; named[name]=1}
       /^JACK lost MIDI: /{unnamed[name]=unnamed[name] "skipped " name ": " $0 "\n"}
       END{for (n in unnamed) if (!(n in named)) printf "%s", unnamed[n]}' \
    "$dir/Testing/Temporary/LastTest.log" 2>/dev/null || true
}

run_ctest "the tests without JACK or the real program, four at a time" -j4 -LE 'jack|e2e' "$@"
run_ctest "the MIDI and end-to-end tests, one at a time" -L 'jack|e2e' "$@"
exit $status
