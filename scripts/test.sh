#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts what the tests need (a virtual X server and
# a private MIDI server, unless they are already given), and runs every test: the normal build
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows stage
# (scripts/windows/stage.sh: the cross-built midicanvas.exe, its tests and its play under Wine).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

ensure_packages $BUILD_PACKAGES $RUN_PACKAGES

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIDICANVAS_WERROR=$werror -DMIDICANVAS_TESTS=ON -DMIDICANVAS_BENCH=ON
build "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMIDICANVAS_WERROR=$werror -DMIDICANVAS_TESTS=ON -DMIDICANVAS_SANITIZE=ON

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then start_xvfb 1366x768; fi
# The tests start private JACK servers of their own: make sure they find free entries.
free_stale_jack_entries
if [ -z "${JACK_DEFAULT_SERVER:-}" ] || ! jack_lsp >/dev/null 2>&1; then start_jack "midicanvas-test-$$"; fi

# Leaks inside Mesa, X and libjack are theirs; the suppressions name only those libraries.
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
# GCC 12's runtime misreads, now and then, a thread's dynamic TLS block as an old glibc's, and
# the leak checker's tracer then crashes at exit ("Tracer caught signal 11") after the test has
# passed. Not intercepting __tls_get_addr avoids that misreading.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One test at a time: the end-to-end tests drive real servers and a software renderer on a
# small machine, and timing between them is what they check.
status=0
log "tests"
ctest --test-dir "$ROOT/build" --output-on-failure || status=1
log "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$ROOT/build-asan" --output-on-failure || status=1
log "the Windows build, its tests under Wine and its end-to-end play"
"$ROOT/scripts/windows/stage.sh" || status=1
exit $status
