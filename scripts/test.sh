#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the normal build, its MIDI and
# end-to-end tests once more on a second kind of JACK server and on PipeWire's JACK
# (scripts/test-pipewire.sh), a build with AddressSanitizer and UndefinedBehaviorSanitizer, the
# ALSA sequencer stage (scripts/alsa-guest/run.sh: the program against a real kernel sequencer
# in a QEMU guest), then the Windows stage (scripts/windows/stage.sh: the cross-built
# midicanvas.exe, its tests and its play under Wine), then the packages' stage
# (scripts/test-packages.sh: the Debian package built, linted, installed and started, the
# command line, the Windows zip's contents). The Linux tests start the X and JACK servers they
# need themselves, so they give the same results on any machine and any DISPLAY.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

ensure_packages $BUILD_PACKAGES $TEST_PACKAGES $RUN_PACKAGES
ensure_packages $COMPOSITOR_PACKAGES

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIDICANVAS_WERROR=$werror -DMIDICANVAS_TESTS=ON -DMIDICANVAS_BENCH=OFF
build "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMIDICANVAS_WERROR=$werror -DMIDICANVAS_TESTS=ON -DMIDICANVAS_SANITIZE=ON

# The tests start private JACK servers of their own: make sure they find free entries.
free_stale_jack_entries

# Leaks inside Mesa, X and libjack are theirs; the suppressions name only those libraries.
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
# GCC 12's runtime misreads, now and then, a thread's dynamic TLS block as an old glibc's, and
# the leak checker's tracer then crashes at exit ("Tracer caught signal 11") after the test has
# passed. Not intercepting __tls_get_addr avoids that misreading.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# run_suite MINUTES WHAT --test-dir DIR CTEST_ARGUMENTS...: one test at a time (the end-to-end
# tests drive real servers and a software renderer on a small machine, and timing between them
# is what they check), and the whole suite ended, with every process it started, after MINUTES.
status=0
run_suite() {
  local minutes="$1" what="$2" code=0
  shift 2
  log "$what"
  timeout --kill-after=30s "${minutes}m" ctest --output-on-failure "$@" || code=$?
  [ "$code" -eq 124 ] && log "$what: gave up after $minutes minutes"
  [ "$code" -eq 0 ] || status=1
  # The cases skipped because JACK lost MIDI in late cycles, and the line each printed.
  awk '/^[0-9]+\/[0-9]+ Test: /{name=$3} /^JACK lost MIDI/{print "skipped " name ": " $0}' \
    "$2/Testing/Temporary/LastTest.log" 2>/dev/null || true
}

first_kind="${JACK_KINDS%% *}"
second_kind="${JACK_KINDS##* }"
MIDICANVAS_JACK_KIND="$first_kind" run_suite 30 "tests ($first_kind JACK servers)" --test-dir "$ROOT/build"
# A JACK server drops a late client's MIDI (an asynchronous one at once, a synchronous one past
# its timeout), and on a busy machine even a realtime client is late now and then: a test that
# fails while its server reported late cycles says so and counts as skipped
# (tests/CMakeLists.txt); any other failure fails the suite.
MIDICANVAS_JACK_KIND="$second_kind" run_suite 20 "MIDI and end-to-end tests again ($second_kind JACK servers)" \
  --test-dir "$ROOT/build" -L 'jack|e2e'
"$ROOT/scripts/test-pipewire.sh" || status=1
MIDICANVAS_JACK_KIND="$first_kind" run_suite 40 "tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  --test-dir "$ROOT/build-asan"
"$ROOT/scripts/alsa-guest/run.sh" "$ROOT/build" || status=1
free_stale_jack_entries
log "the Windows build, its tests under Wine and its end-to-end play"
"$ROOT/scripts/windows/stage.sh" || status=1
"$ROOT/scripts/test-packages.sh" || status=1
exit $status
