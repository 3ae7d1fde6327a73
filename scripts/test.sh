#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the normal build, its MIDI and
# end-to-end tests once more on a second kind of JACK server and on PipeWire's JACK
# (scripts/test-pipewire.sh), a build with AddressSanitizer and UndefinedBehaviorSanitizer, the
# ALSA sequencer stage (scripts/alsa-guest/run.sh: the program against a real kernel sequencer
# in a QEMU guest), the Windows stage (scripts/windows/stage.sh: the cross-built
# midicanvas.exe, its tests and its play under Wine), then the packages' stage
# (scripts/test-packages.sh: the Debian package built, linted, installed and started, the
# command line, the Windows zip's contents). The Linux tests start the X and JACK servers they
# need themselves, so they give the same results on any machine and any DISPLAY.
#
# The stages run side by side in four lanes, each lane's stages one after another, as far as
# they share nothing (scripts/lib/stages.sh; each stage's output is shown in one block as it
# ends, and in build-logs/):
#   normal build -> its tests -> its MIDI and end-to-end tests again
#   sanitizer build -> its tests
#   (once the normal build is there) the ALSA sequencer stage -> the MIDI tests on PipeWire's JACK
#   the Windows stage -> the packages' stage (which uses the Windows stage's libraries and Wine)
# The two Linux builds share the cores equally: the lanes that wait for them are about as long
# (the normal build is smaller, its suites longer). The Windows and packages' lane, the
# shortest, runs at a lower priority and fills what the others leave.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
source "$ROOT/scripts/lib/stages.sh"

# Every stage's packages at once, before any stage starts: two installs at a time would fight
# for apt's lock.
ensure_packages $STAGE_PACKAGES $BUILD_PACKAGES $TEST_PACKAGES $RUN_PACKAGES $COMPOSITOR_PACKAGES \
  $PIPEWIRE_PACKAGES $ALSA_GUEST_PACKAGES $PACKAGING_PACKAGES $WINDOWS_PACKAGES

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# The tests start private JACK servers of their own: make sure they find free entries.
free_stale_jack_entries

# Leaks inside Mesa, X and libjack are theirs; the suppressions name only those libraries.
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
# GCC 12's runtime misreads, now and then, a thread's dynamic TLS block as an old glibc's, and
# the leak checker's tracer then crashes at exit ("Tracer caught signal 11") after the test has
# passed. Not intercepting __tls_get_addr avoids that misreading.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

first_kind="${JACK_KINDS%% *}"
second_kind="${JACK_KINDS##* }"
scripts="$ROOT/scripts"
# Each stage that starts JACK servers gets a /dev/shm of its own: libjack's registry and
# metadata database there are one for all of a user's servers (scripts/lib/own-shm.sh).
own_shm="$scripts/lib/own-shm.sh"

normal_lane() {
  if ! stage build 0 "$scripts/build.sh" "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DMIDICANVAS_WERROR=$werror -DMIDICANVAS_TESTS=ON -DMIDICANVAS_BENCH=OFF; then
    stage_skip tests "the build failed"
    stage_skip tests-"$second_kind" "the build failed"
    return
  fi
  MIDICANVAS_JACK_KIND="$first_kind" stage tests 0 "$own_shm" "$scripts/test-suite.sh" 30 "$ROOT/build" || true
  # A JACK server drops a late client's MIDI (an asynchronous one at once, a synchronous one
  # past its timeout): the MIDI and end-to-end tests again on the other kind.
  MIDICANVAS_JACK_KIND="$second_kind" stage tests-"$second_kind" 0 "$own_shm" "$scripts/test-suite.sh" 20 "$ROOT/build" \
    -L 'jack|e2e' || true
}

sanitizer_lane() {
  if ! stage build-asan 0 "$scripts/build.sh" "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug \
         -DMIDICANVAS_WERROR=$werror -DMIDICANVAS_TESTS=ON -DMIDICANVAS_SANITIZE=ON; then
    stage_skip tests-asan "the sanitizer build failed"
    return
  fi
  MIDICANVAS_JACK_KIND="$first_kind" stage tests-asan 0 "$own_shm" "$scripts/test-suite.sh" 40 "$ROOT/build-asan" || true
}

# The normal build's other stages: they write nothing into build/ that its suites use.
beside_lane() {
  if ! stage_passed build; then
    stage_skip alsa-guest "the build failed"
    stage_skip pipewire "the build failed"
    return
  fi
  stage alsa-guest 0 "$scripts/alsa-guest/run.sh" "$ROOT/build" || true
  stage pipewire 0 "$own_shm" "$scripts/test-pipewire.sh" || true
}

windows_lane() {
  stage windows 5 "$scripts/windows/stage.sh" || true
  stage packages 5 "$scripts/test-packages.sh" || true
}

trap stages_end EXIT
stages_begin
lane normal normal_lane
lane sanitizer sanitizer_lane
lane beside beside_lane
lane windows windows_lane
stages_wait
