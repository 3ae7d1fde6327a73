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
# A test that fails gets a second run, as on the asynchronous jackd: on a busy virtual machine
# even a realtime client is late now and then.
run_on_pipewire() {
  local what="$1" code=0
  shift
  log "$what on PipeWire's JACK"
  timeout --kill-after=30s 10m pw-jack ctest --test-dir "$results" --output-on-failure --no-tests=error \
    --repeat until-pass:2 "$@" ||
    code=$?
  [ "$code" -eq 124 ] && log "$what on PipeWire's JACK: gave up after 10 minutes"
  [ "$code" -eq 0 ] || status=1
}
run_on_pipewire "MIDI tests" -L midi
# By suite: a test is a case (Suite.Case) or a whole suite (binary:Suite).
run_on_pipewire "MIDI end-to-end tests" -R '(^|:)(GestureMidiTest|MidiServerTest)(\.|$)'
exit $status
