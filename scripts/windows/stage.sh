#!/usr/bin/env bash
# The Windows stage: cross-builds the static midicanvas.exe and its tests that need no JACK,
# runs the tests with ctest under Wine in a virtual X server, then plays the program end to
# end under Wine with the tests' MIDI driver. Everything it makes stays in build-win/.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"
source "$ROOT/scripts/windows/wine.sh"
trap 'stop_wine; cleanup' EXIT

started=$(date +%s)
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES $WINDOWS_PACKAGES
win="$ROOT/build-win"
"$ROOT/scripts/windows/dependencies.sh" "$win/deps"

# Built for this machine: the font converter, which runs during the build, and the probe the
# end-to-end play reads screenshots and pictures with (the end-to-end tests' own readers).
mkdir -p "$win/host"
c++ -O2 -std=c++17 -I"$ROOT/platform/drawing" -o "$win/host/mc_fontgen" "$ROOT/tools/fontgen.cpp" -lz
c++ -O2 -std=c++17 -I"$ROOT/tests/e2e" -I"$ROOT/tests/support" -I"$ROOT/platform/drawing" -o "$win/host/screenProbe" \
  "$ROOT/tests/wine_e2e/screenProbe.cpp" "$ROOT/tests/e2e/StatusLine.cpp" \
  "$ROOT"/tests/support/{Picture,XwdReader,PngReader,DecodedPng}.cpp -lpng -lz

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
PKG_CONFIG_LIBDIR="$win/deps/prefix/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig" \
  build "$win/midicanvas" -DCMAKE_TOOLCHAIN_FILE="$ROOT/scripts/windows/toolchain-mingw64.cmake" \
  -DMIDICANVAS_WINDOWS_PREFIX="$win/deps/prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIDICANVAS_WERROR=$werror \
  -DMIDICANVAS_HOST_FONTGEN="$win/host/mc_fontgen" \
  -DMIDICANVAS_CONSOLE_FONT=/usr/share/consolefonts/Lat15-VGA14.psf.gz \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$ROOT/scripts/windows/wine-run.sh"

start_xvfb 1366x768
start_wine "$win/wine"
install_wine_midi_driver "$win/midicanvas/tests/winemidicanvastest.drv"

status=0
log "tests under Wine"
# Now and then (in 2 of about 8 stage runs, never in about 190 runs of the drawing tests on
# their own) a drawing test's process crashes under Wine after its test has passed, as the
# process ends inside Wine's OpenGL: a failing case gets a second run, so that only a fault
# that repeats fails the stage, and the crash stays in the log.
ctest --test-dir "$win/midicanvas" --output-on-failure --timeout 120 --repeat until-pass:2 || status=1
"$ROOT/scripts/windows/e2e.sh" "$win/midicanvas" "$win/host/screenProbe" || status=1
log "the Windows stage took $(($(date +%s) - started)) s"
exit $status
