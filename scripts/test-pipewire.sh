#!/usr/bin/env bash
# The MIDI tests once more on PipeWire's JACK, as most desktops now run JACK programs: the
# kit's own tests and what the app's gestures deliver (label midi), and the program's MIDI
# end-to-end tests, all under pw-jack, each test on a PipeWire and WirePlumber of its own
# (tests/support/PipeWireServer.h). Needs the build in build/ that scripts/test.sh makes. Its
# results go to build-pipewire/, not to build/Testing/, so that it runs beside another ctest
# run of build/ (the test command runs it beside the suites) without the two writing one log.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

ensure_packages $PIPEWIRE_PACKAGES

# Realtime, as PipeWire runs where it may; the warning's test starts a PipeWire without it too.
export MIDICANVAS_JACK_KIND=pipewire-realtime
results="$ROOT/build-pipewire"
mkdir -p "$results"
echo "subdirs(\"$ROOT/build\")" >"$results/CTestTestfile.cmake"
status=0
# A case that fails gets two more runs of its own, as on the asynchronous jackd: on a busy
# machine even a realtime client is late now and then, and PipeWire's JACK 0.3.65 now and then
# hands a port it has just opened no buffer for a cycle ("'mb != NULL' failed ...
# jack_midi_clear_buffer()"), so that what the port carried then is lost. By case, not by
# suite: a suite of ten cases would so fail far more often than one of them.
run_on_pipewire() {
  local what="$1" code=0
  shift
  log "$what on PipeWire's JACK"
  timeout --kill-after=30s 10m pw-jack ctest --test-dir "$results" --output-on-failure --no-tests=error "$@" ||
    code=$?
  [ "$code" -eq 124 ] && log "$what on PipeWire's JACK: gave up after 10 minutes"
  if [ "$code" -ne 0 ] && [ "$code" -ne 124 ]; then
    rerun_failed_cases || status=1
  elif [ "$code" -ne 0 ]; then
    status=1
  fi
}

# The cases of the last ctest run's failed tests, each as DIRECTORY, BINARY and CASE on a line
# of its own (tab-separated), read from ctest's log.
failed_cases() {
  local temporary="$results/Testing/Temporary"
  awk -F'\t' 'FNR == NR { sub(/^[0-9]+:/, ""); failed[$0] = 1; next }
       /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0 }
       /^Command: / { split($0, quoted, "\""); binary = quoted[2] }
       /^Directory: / { directory = substr($0, 12) }
       /^\[  FAILED  \] [^ ]+\./ && (name in failed) {
         split($0, words, " "); test = words[4]; sub(/,$/, "", test)
         if (!seen[name, test]++) print directory "\t" binary "\t" test
       }' "$temporary/LastTestsFailed.log" "$temporary/LastTest.log"
}

rerun_failed_cases() {
  local directory binary test cases run passed code=0
  cases="$(failed_cases)"
  [ -n "$cases" ] || { log "a test failed with no case named as failed"; return 1; }
  while IFS=$'\t' read -r directory binary test; do
    passed=false
    for run in 2 3; do
      log "$test: run $run of 3"
      if (cd "$directory" && timeout --kill-after=30s 5m pw-jack "$binary" --gtest_filter="$test"); then
        passed=true
        break
      fi
    done
    $passed || { log "$test failed 3 times on PipeWire's JACK"; code=1; }
  done <<<"$cases"
  return $code
}

run_on_pipewire "MIDI tests" -L midi
# By suite: a test is a case (Suite.Case) or a whole suite (binary:Suite).
run_on_pipewire "MIDI end-to-end tests" -R '(^|:)(GestureMidiTest|MidiServerTest)(\.|$)'
exit $status
