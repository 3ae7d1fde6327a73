#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts midicanvas. On a machine without a
# display it plays a short scripted performance in a virtual X server instead.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

ensure_packages $BUILD_PACKAGES $RUN_PACKAGES
build_program

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$ROOT/build/bin/midicanvas"
fi
log "no display: playing a scripted performance in a virtual X server"
exec "$ROOT/scripts/demo.sh"
