#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts midicanvas. On a machine without a
# display it plays a short scripted performance in a virtual X server instead.
#
# The program runs as installed for this user, from ~/.local/lib/midicanvas/, so its pictures
# and takes go to the user's pictures folder, never into the build tree, where removing the
# build or `git clean` would take them.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

ensure_packages $BUILD_PACKAGES $RUN_PACKAGES
build_program

program="$(install_for_user "$ROOT/build/bin/midicanvas")"
log "pictures and takes go to $(user_pictures_folder)/midicanvas/"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
log "no display: playing a scripted performance in a virtual X server"
exec "$ROOT/scripts/demo.sh" "$program"
