#!/usr/bin/env bash
# The packages' stage: builds the Debian package (scripts/debian.sh, lintian included) and
# installs it on this machine, checks what it installs, then starts the installed program
# from its desktop entry's Exec line in a virtual X server with a throwaway home and a
# private JACK server: the window's name, class and icon, a stroke heard at a receiver, and
# Return's picture and take in that home's pictures folder. Then the command line's cases,
# for the installed program and for the Windows one under Wine, and the Windows zip
# (scripts/package.sh): its licence, its notices and its version resource. Everything it makes
# stays in build-deb/ and dist/; the package is removed again at the end.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
source "$ROOT/scripts/windows/wine.sh"

work="$ROOT/build-deb"
failures=0
fail() {
  log "packages: $*"
  failures=$((failures + 1))
}
installed_here=no
finish() {
  stop_wine
  cleanup
  [ "$installed_here" = yes ] && dpkg -r midicanvas >/dev/null 2>&1 || true
}
trap finish EXIT

ensure_packages $BUILD_PACKAGES $RUN_PACKAGES $PACKAGING_PACKAGES $WINDOWS_PACKAGES
version="$(sed -n 's/^project(midicanvas VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
started=$(date +%s)

"$ROOT/scripts/debian.sh"
deb="$(echo "$ROOT"/dist/midicanvas_"$version"-*_"$(dpkg --print-architecture)".deb)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version-1"

# Installed as a user installs it, its dependencies through apt.
log "installing $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "$deb" >"$work/install.log" 2>&1 ||
  { tail -n 20 "$work/install.log" >&2; log "installing the package failed"; exit 1; }
installed_here=yes

for file in /usr/bin/midicanvas /usr/share/applications/midicanvas.desktop \
            /usr/share/icons/hicolor/scalable/apps/midicanvas.svg /usr/share/icons/hicolor/256x256/apps/midicanvas.png \
            /usr/share/man/man1/midicanvas.1.gz /usr/share/doc/midicanvas/copyright \
            /usr/share/doc/midicanvas/THIRD-PARTY-NOTICES.gz /usr/share/doc/midicanvas/changelog.gz; do
  dpkg -S "$file" >/dev/null 2>&1 || fail "the package does not install $file"
done
desktop=/usr/share/applications/midicanvas.desktop
validation="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate says: $validation"
grep -q "Permission is hereby granted" /usr/share/doc/midicanvas/copyright || fail "the copyright file holds no licence"
man_warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man1/midicanvas.1.gz 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"
for section in KEYS FILES MIDI XMODIFIERS "xdg\\\\-user\\\\-dir PICTURES"; do
  zgrep -q "$section" /usr/share/man/man1/midicanvas.1.gz || fail "the manual page does not mention $section"
done

# The command line's cases, for any build of the program: ARGUMENTS | exit status | standard
# output | standard error ("HELP": the help text, one screen). Run without a display, so a
# case that opened a window would fail on it instead.
cases=(
  "--help|0|HELP|"
  "--version|0|midicanvas $version|"
  "--vers|0|midicanvas $version|"
  "--help --bogus|0|HELP|"
  "--bogus|2||midicanvas: unknown option '--bogus'\nTry 'midicanvas --help'."
  "-h|2||midicanvas: unknown option '-h'\nTry 'midicanvas --help'."
  "--version=2|2||midicanvas: unknown option '--version=2'\nTry 'midicanvas --help'."
  "--bogus --help|2||midicanvas: unknown option '--bogus'\nTry 'midicanvas --help'."
  "picture.png|2||midicanvas: extra operand 'picture.png'\nTry 'midicanvas --help'."
)
# check_command_line WHAT COMMAND...: the table for one program, run as COMMAND ARGUMENTS...
check_command_line() {
  local what="$1" row arguments status out err code stdout stderr
  shift
  for row in "${cases[@]}"; do
    IFS='|' read -r arguments status out err <<<"$row"
    code=0
    # shellcheck disable=SC2086 # the arguments are separate words
    env -u DISPLAY "$@" $arguments >"$work/stdout" 2>"$work/stderr" </dev/null || code=$?
    # A Windows console program ends its lines with CR LF.
    stdout="$(tr -d '\r' <"$work/stdout")"
    stderr="$(tr -d '\r' <"$work/stderr")"
    [ "$code" = "$status" ] || fail "$what $arguments: exit status $code, not $status"
    [ "$stderr" = "$(printf "$err")" ] || fail "$what $arguments: standard error was '$stderr'"
    if [ "$out" = HELP ]; then
      case "$stdout" in "Usage: midicanvas "*) ;; *) fail "$what $arguments: no help text but '$stdout'" ;; esac
      for topic in Escape F2 "Return" "data folder" "xdg-user-dir PICTURES" "--version"; do
        grep -qF -- "$topic" <<<"$stdout" || fail "$what $arguments: the help text does not mention $topic"
      done
      [ "$(wc -l <<<"$stdout")" -le 23 ] || fail "$what $arguments: the help text is longer than a screen"
      [ "$(awk '{ if (length > n) n = length } END { print n }' <<<"$stdout")" -le 79 ] ||
        fail "$what $arguments: the help text is wider than 79 columns"
    else
      [ "$stdout" = "$out" ] || fail "$what $arguments: standard output was '$stdout'"
    fi
  done
}
log "the installed program's command line"
check_command_line "midicanvas" /usr/bin/midicanvas

# The installed program as a desktop starts it: its entry's Exec line, a home of its own
# whose pictures folder user-dirs.dirs names, a private X server and JACK server, and two
# receivers so that the program's start port, 1, is the second.
home="$work/home"
rm -rf "$home"
mkdir -p "$home/.config"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$home/.config/user-dirs.dirs"
pictures="$home/Bilder/midicanvas"
start_xvfb 1366x768
start_jack "mc-packages-$$"
jack_midi_dump >"$work/port0.txt" 2>&1 &
CLEANUP_PIDS+=($!)
wait_for 10 "the first MIDI receiver" jack_lsp midi-monitor:input
jack_midi_dump >"$work/port1.txt" 2>&1 &
CLEANUP_PIDS+=($!)
wait_for 10 "the second MIDI receiver" test "$(jack_lsp | grep -c 'midi-monitor.*:input')" -eq 2

exec_line="$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[fFuUdDnNickvm]//g')"
wm_class="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
log "starting the installed program as its desktop entry does: $exec_line"
# shellcheck disable=SC2086 # the Exec line's words
(cd "$home" && exec env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" JACK_DEFAULT_SERVER="$JACK_DEFAULT_SERVER" \
   $exec_line >"$work/program.out" 2>"$work/program.err") &
program=$!
CLEANUP_PIDS+=($program)
window=""
find_window() { window="$(xdotool search --onlyvisible --classname "$wm_class" 2>/dev/null | head -n 1)"; [ -n "$window" ]; }
if ! wait_for 20 "the program's window" find_window; then
  fail "no visible window of class $wm_class appeared; the program said: $(cat "$work/program.err")"
else
  [ "$(xprop -id "$window" WM_CLASS)" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
    fail "the window's $(xprop -id "$window" WM_CLASS), not \"$wm_class\""
  [ "$(xprop -id "$window" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "midicanvas"' ] ||
    fail "the window's title: $(xprop -id "$window" _NET_WM_NAME)"
  # The icon's first two values are its width and height.
  [ "$(xprop -id "$window" -len 16 -f _NET_WM_ICON 32c _NET_WM_ICON)" = "_NET_WM_ICON(CARDINAL) = 256, 256" ] ||
    fail "the window has no 256x256 icon"
  # The window takes the keyboard focus when it is shown; let that settle before input goes in.
  sleep 0.5
  xdotool mousemove 400 300 mousedown 1 mousemove 500 350 mousemove 600 400 mouseup 1
  wait_for 10 "the stroke's note-on at port 1" grep -q "note on" "$work/port1.txt" ||
    fail "port 1's receiver heard no note-on: $(head -c 300 "$work/port1.txt")"
  xdotool key Return
  saved() { ls "$pictures"/IMG*.png "$pictures"/IMG*.mid >/dev/null 2>&1; }
  if wait_for 10 "the picture and its take in $pictures" saved; then
    png="$(ls "$pictures"/IMG*.png | head -n 1)"
    mid="$(ls "$pictures"/IMG*.mid | head -n 1)"
    [ "$(basename "$png" .png)" = "$(basename "$mid" .mid)" ] || fail "the take $mid is not named as the picture $png"
    # The PNG's signature and, in its header, the screen's width and height.
    [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    [ "$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "0 0 5 86 0 0 3 0" ] || fail "$png is not 1366x768"
    [ "$(head -c 4 "$mid")" = MThd ] || fail "$mid is no Standard MIDI File"
  else
    fail "Return left no picture and take in $pictures; the home holds: $(cd "$home" && find . -type f | tr '\n' ' ')"
  fi
  xdotool key Escape
fi
code=0
wait "$program" || code=$?
[ "$code" -eq 0 ] || fail "the installed program ended with status $code: $(cat "$work/program.err")"

# The Windows zip: the licence, the notices and the changes beside the exe; the notices hold
# each built-in library's licence file word for word.
"$ROOT/scripts/package.sh"
zip="$ROOT/dist/midicanvas-windows-x64.zip"
unpacked="$work/zip"
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
for file in midicanvas.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt CHANGELOG.md; do
  [ -s "$unpacked/midicanvas/$file" ] || fail "the zip holds no midicanvas/$file"
done
[ -d "$unpacked/midicanvas/data" ] || fail "the zip holds no data folder"
cmp -s "$unpacked/midicanvas/LICENSE.txt" "$ROOT/LICENSE" || fail "the zip's LICENSE.txt is not LICENSE"
words() { tr -s ' \t\n' ' ' <"$1"; }
notices="$(words "$unpacked/midicanvas/THIRD-PARTY-NOTICES.txt")"
for licence in "$ROOT"/build-win/deps/src/{glfw3-*/LICENSE.md,glew-*/LICENSE.txt,rtmidi-*/LICENSE,libpng1.6-*/LICENSE}; do
  grep -qF -- "$(words "$licence" | sed 's/^ //; s/ $//')" <<<"$notices" ||
    fail "the zip's notices do not hold $(basename "$(dirname "$licence")")'s $(basename "$licence") in full"
done
for name in zlib winpthreads "Jean-loup Gailly and Mark Adler" "Lockless Inc."; do
  grep -qF -- "$name" <<<"$notices" || fail "the zip's notices do not name $name"
done

# The Windows program under Wine: its command line on Windows' console, and its version
# resource as Windows reads it. A new prefix is made on the virtual X server, which still runs.
start_wine "$ROOT/build-win/wine"
log "the Windows program's command line, under Wine"
check_command_line "midicanvas.exe" "$ROOT/scripts/windows/wine-run.sh" "$unpacked/midicanvas/midicanvas.exe"
x86_64-w64-mingw32-g++-posix -O2 -municode -static -o "$work/fileVersion.exe" "$ROOT/tests/packaging/fileVersion.cpp" -lversion
"$ROOT/scripts/windows/wine-run.sh" "$work/fileVersion.exe" "$unpacked/midicanvas/midicanvas.exe" 2>&1 | tr -d '\r' >"$work/version.txt" ||
  true
for line in "FILEVERSION: $version.0" "PRODUCTVERSION: $version.0" "ProductName: midicanvas" "ProductVersion: $version" \
            "FileVersion: $version" "OriginalFilename: midicanvas.exe"; do
  grep -qxF -- "$line" "$work/version.txt" || fail "midicanvas.exe's version resource lacks '$line': $(cat "$work/version.txt")"
done

log "the packages' stage took $(($(date +%s) - started)) s"
[ "$failures" -eq 0 ] || { log "packages: $failures checks failed"; exit 1; }
log "packages: every check passed"
