#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS...]: runs a Windows program under Wine in the prefix the Windows
# stage prepared (WINEPREFIX), bounded by a time-out. Used as the cross build's emulator, so
# ctest and the listing of test cases run through it. Refuses to run without a prefix: Wine
# would otherwise make one in the home folder.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/.made" ]; then
  echo "wine-run.sh: no Wine prefix prepared (WINEPREFIX='${WINEPREFIX:-}'): run scripts/windows/stage.sh" >&2
  exit 2
fi
export WINEDEBUG="${WINEDEBUG:--all}"
exec timeout -k 5 "${MIDICANVAS_WINE_TIMEOUT:-300}" wine "$@"
