#!/usr/bin/env bash
# Writes dist/midicanvas-windows-x64.zip: the static midicanvas.exe (stripped; it must import
# only Windows' own DLLs), its data folder, a README for Windows users, the licence, the
# notices of the libraries built into the exe, and the changes. Cross-builds it with the
# Windows stage's libraries (built and kept in build-win/deps).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

ensure_packages $BUILD_PACKAGES $WINDOWS_PACKAGES zip
win="$ROOT/build-win"
"$ROOT/scripts/windows/dependencies.sh" "$win/deps"
mkdir -p "$win/host"
c++ -O2 -std=c++17 -I"$ROOT/platform/drawing" -o "$win/host/mc_fontgen" "$ROOT/tools/fontgen.cpp" -lz
PKG_CONFIG_LIBDIR="$win/deps/prefix/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig" \
  build "$win/release" -DCMAKE_TOOLCHAIN_FILE="$ROOT/scripts/windows/toolchain-mingw64.cmake" \
  -DMIDICANVAS_WINDOWS_PREFIX="$win/deps/prefix" -DCMAKE_BUILD_TYPE=Release -DMIDICANVAS_TESTS=OFF \
  -DMIDICANVAS_HOST_FONTGEN="$win/host/mc_fontgen" -DMIDICANVAS_CONSOLE_FONT=/usr/share/consolefonts/Lat15-VGA14.psf.gz

stage="$win/package/midicanvas"
rm -rf "$win/package"
mkdir -p "$stage/data"
x86_64-w64-mingw32-strip -o "$stage/midicanvas.exe" "$win/release/bin/midicanvas.exe"
cp "$ROOT/packaging/windows/README.txt" "$stage/README.txt"
# Windows opens a .txt with a double click; the texts are the ones every package carries.
cp "$ROOT/LICENSE" "$stage/LICENSE.txt"
cp "$ROOT/THIRD-PARTY-NOTICES" "$stage/THIRD-PARTY-NOTICES.txt"
cp "$ROOT/CHANGELOG.md" "$stage/CHANGELOG.md"

# Every DLL the exe imports must come with Windows itself.
system_dlls='^(kernel32|user32|gdi32|opengl32|winmm|msvcrt|advapi32|shell32|imm32|ole32|oleaut32|shlwapi|version|ws2_32|api-ms-win-.*)\.dll$'
imports="$(x86_64-w64-mingw32-objdump -p "$stage/midicanvas.exe" | sed -n 's/^\tDLL Name: //p')"
foreign="$(echo "$imports" | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)"
if [ -n "$foreign" ]; then
  log "midicanvas.exe imports DLLs that Windows does not ship: $(echo $foreign)"
  exit 1
fi

mkdir -p "$ROOT/dist"
rm -f "$ROOT/dist/midicanvas-windows-x64.zip"
(cd "$win/package" && zip -q -r "$ROOT/dist/midicanvas-windows-x64.zip" midicanvas)
log "wrote dist/midicanvas-windows-x64.zip: midicanvas.exe $(stat -c %s "$stage/midicanvas.exe") bytes, imports $(echo $imports)"
