#!/usr/bin/env bash
# dependencies.sh DIR: builds the libraries the Windows program links, each as a static
# library for x86_64-w64-mingw32, into DIR/prefix. GLFW, GLEW, libpng and RtMidi come from
# Debian's source packages (with Debian's patches applied), GoogleTest from /usr/src/googletest,
# zlib from libz-mingw-w64-dev. The result is kept: DIR/stamp holds a digest of this recipe, and
# only a different digest builds again.
set -euo pipefail
source "$(dirname "$0")/../lib/common.sh"

mkdir -p "$1"
dir="$(cd "$1" && pwd)"
here="$ROOT/scripts/windows"
stamp="$(cat "$here/dependencies.sh" "$here/toolchain-mingw64.cmake" | sha256sum | cut -c1-16)"
if [ "$(cat "$dir/stamp" 2>/dev/null)" = "$stamp" ]; then exit 0; fi
log "building the Windows libraries in $dir"
find "$dir" -mindepth 1 -delete
mkdir -p "$dir/apt/sources.list.d" "$dir/apt/lists/partial" "$dir/src"
prefix="$dir/prefix"
mingw=/usr/x86_64-w64-mingw32

# A list of source packages of the machine's own suites, kept apart from the system's lists,
# made from whichever form the machine lists them in: one-line entries (a Debian installed from
# its installer has only /etc/apt/sources.list, its deb-src lines commented out) or deb822
# stanzas (container images have /etc/apt/sources.list.d/debian.sources), in either place. The
# installer's cdrom entry is no source of source packages.
etc_apt=/etc/apt
for list in "$etc_apt/sources.list" "$etc_apt"/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -nE '/cdrom:/d; s/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$list"
done >"$dir/apt/sources.list"
for stanzas in "$etc_apt"/sources.list.d/*.sources; do
  [ -f "$stanzas" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$stanzas" >"$dir/apt/sources.list.d/$(basename "$stanzas")"
done
if [ ! -s "$dir/apt/sources.list" ] && [ -z "$(ls "$dir/apt/sources.list.d")" ]; then
  log "no Debian package sources in $etc_apt/sources.list or $etc_apt/sources.list.d"
  exit 1
fi
apt_own=(-q -o "Dir::Etc::SourceParts=$dir/apt/sources.list.d" -o "Dir::Etc::SourceList=$dir/apt/sources.list"
         -o "Dir::State::Lists=$dir/apt/lists")
apt-get "${apt_own[@]}" update >"$dir/apt.log" 2>&1 || { tail -n 20 "$dir/apt.log" >&2; exit 1; }
# The release suites' versions: the security suite's newest may be listed before it downloads.
(cd "$dir/src" && apt-get "${apt_own[@]}" source --download-only \
  glfw3/bookworm glew/bookworm libpng1.6/bookworm rtmidi/bookworm) >>"$dir/apt.log" 2>&1 \
  || { tail -n 20 "$dir/apt.log" >&2; exit 1; }
for dsc in "$dir"/src/*.dsc; do
  (cd "$dir/src" && dpkg-source -x "$dsc") >>"$dir/apt.log" 2>&1 || { tail -n 20 "$dir/apt.log" >&2; exit 1; }
done

# cmake_static NAME SOURCE [options...]: configures, builds and installs one library.
cmake_static() {
  local name="$1" source="$2" output="$dir/$1.log"
  shift 2
  if ! { cmake -S "$source" -B "$dir/build/$name" \
           -DCMAKE_TOOLCHAIN_FILE="$here/toolchain-mingw64.cmake" -DMIDICANVAS_WINDOWS_PREFIX="$prefix" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
         cmake --build "$dir/build/$name" -j"$(nproc)" &&
         cmake --install "$dir/build/$name"; } >"$output" 2>&1; then
    tail -n 40 "$output" >&2
    log "building $name for Windows failed"
    exit 1
  fi
}

cmake_static glfw "$(echo "$dir"/src/glfw3-*/)" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
cmake_static glew "$(echo "$dir"/src/glew-*/)build/cmake" -DBUILD_UTILS=OFF
# FindZLIB would take the import library of zlib's DLL unless the static one is named.
cmake_static libpng "$(echo "$dir"/src/libpng1.6-*/)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$mingw/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw/include"
cmake_static rtmidi "$(echo "$dir"/src/rtmidi-*/)" -DRTMIDI_API_WINMM=ON -DRTMIDI_API_JACK=OFF -DRTMIDI_BUILD_TESTING=OFF
cmake_static googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

echo "$stamp" >"$dir/stamp"
