# Shared by the scripts: installing what the project needs, building it, and the private
# X and MIDI servers the tests and the headless demo run against. Sourcing it only defines
# variables and functions; it runs nothing and sets no trap or shell option.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The program's build; the tests' and the benchmarks' own additions; what running needs.
BUILD_PACKAGES="cmake g++ pkg-config zlib1g-dev libglfw3-dev libglew-dev librtmidi-dev libpng-dev libjack-jackd2-dev
  libasound2-dev console-setup-linux libx11-dev libxrandr-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev midicsv ibus dbus-x11 libxtst-dev"
BENCH_PACKAGES="libbenchmark-dev libfreeimage-dev libxtst-dev"
RUN_PACKAGES="xvfb xauth libgl1-mesa-dri xdotool x11-apps x11-utils jackd2"
# The test command's stages side by side (scripts/lib/stages.sh): pgrep and pkill find and end
# what a stage left running in its session.
STAGE_PACKAGES="procps"
# The ALSA sequencer stage (scripts/alsa-guest/run.sh): a QEMU guest that boots Debian's own
# kernel with the sequencer's modules, and the receivers and tools it runs there.
ALSA_GUEST_PACKAGES="qemu-system-x86 kmod python3 alsa-utils xvfb x11-utils xdotool"
# PipeWire's JACK with its session manager, on a session bus of its own: the MIDI tests run
# again on it (scripts/test-pipewire.sh).
PIPEWIRE_PACKAGES="pipewire pipewire-bin pipewire-jack wireplumber dbus-daemon"
# The end-to-end tests under the compositors of the desktops people run, with their Xwayland:
# XTest for the input, xhost to let the test in, a session bus for mutter.
COMPOSITOR_PACKAGES="libxtst-dev x11-xserver-utils dbus-daemon mutter xwayland weston sway"
# The Debian package's build and checks (its build needs BUILD_PACKAGES too), and the test of
# the packages: the zip's contents and the installed program's version resource.
PACKAGING_PACKAGES="debhelper dpkg-dev fakeroot lintian desktop-file-utils man-db unzip zip"
# The Windows stage: the MinGW-w64 cross compiler (POSIX threads), zlib for it, dpkg-source
# for the libraries' Debian sources, and Wine to run the result.
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64 wine"

log() { printf 'midicanvas: %s\n' "$*" >&2; }

# Whether this user may run commands as root through sudo: it needs no password now, or the
# user is in the group sudo, which Debian's sudoers lets in (sudo then asks for the password).
can_sudo() {
  command -v sudo >/dev/null 2>&1 || return 1
  sudo -n true 2>/dev/null && return 0
  id -nG | tr ' ' '\n' | grep -qx sudo
}

# Installs the Debian packages that are missing; does nothing when all are there. A user who
# is neither root nor may use sudo is told in one line what to install.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! can_sudo; then
      log "missing Debian packages; as root, run: apt-get install ${missing[*]}"
      return 1
    fi
    sudo="sudo"
  fi
  log "installing ${missing[*]}"
  $sudo apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# build DIR [cmake options...]: configures and builds the project into DIR, quietly; on a
# failure it shows the end of the build's output.
build() {
  local dir="$1" output
  shift
  log "building in $dir"
  output="$(mktemp)"
  if ! { cmake -S "$ROOT" -B "$dir" "$@" && cmake --build "$dir" -j"$(nproc)"; } >"$output" 2>&1; then
    tail -n 60 "$output" >&2
    rm -f "$output"
    log "the build in $dir failed"
    return 1
  fi
  rm -f "$output"
}

# build_program: the program and its MIDI monitor, without tests or benchmarks, into build/.
build_program() {
  build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIDICANVAS_TESTS=OFF -DMIDICANVAS_BENCH=OFF -DMIDICANVAS_WERROR=OFF
}

# install_for_user PROGRAM: copies the program to ~/.local/lib/midicanvas/, where it counts as
# installed (it saves into the user's pictures folder), and prints the copy's path.
install_for_user() {
  local folder="$HOME/.local/lib/midicanvas"
  install -D -m 755 "$1" "$folder/midicanvas"
  printf '%s\n' "$folder/midicanvas"
}

# user_pictures_folder: the folder whose midicanvas/ an installed program saves into, found as
# the program finds it: XDG_PICTURES_DIR of user-dirs.dirs (read as xdg-user-dir reads it; a
# relative value or XDG_CONFIG_HOME counts for nothing), else ~/Pictures.
user_pictures_folder() {
  (
    config="${XDG_CONFIG_HOME:-}"
    case "$config" in /*) ;; *) config="$HOME/.config" ;; esac
    XDG_PICTURES_DIR=""
    # shellcheck disable=SC1091 # the user's own file, in shell syntax as xdg-user-dir reads it
    [ -f "$config/user-dirs.dirs" ] && . "$config/user-dirs.dirs"
    case "$XDG_PICTURES_DIR" in /*) ;; *) XDG_PICTURES_DIR="$HOME/Pictures" ;; esac
    [ "$XDG_PICTURES_DIR" = / ] || XDG_PICTURES_DIR="${XDG_PICTURES_DIR%/}"
    printf '%s\n' "$XDG_PICTURES_DIR"
  )
}

# wait_for SECONDS WHAT COMMAND...: runs the command every 0.05 s until it succeeds, or gives up.
wait_for() {
  local seconds="$1" what="$2" i
  shift 2
  for i in $(seq $((seconds * 20))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  log "gave up waiting for $what"
  return 1
}

# The processes the servers below start, and what a script that starts any runs when it ends:
# it sets `trap cleanup EXIT` (or a trap of its own that calls cleanup) itself.
CLEANUP_PIDS=()
cleanup() {
  local pid
  for pid in "${CLEANUP_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${CLEANUP_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
}

# start_xvfb WIDTHxHEIGHT: a private X server on a display number it picks itself; exports
# DISPLAY. Xvfb writes the number to the given descriptor once it accepts clients.
start_xvfb() {
  local size="$1" number_file
  number_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  CLEANUP_PIDS+=($!)
  if ! wait_for 10 "the virtual X server" grep -q . "$number_file"; then
    rm -f "$number_file"
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$number_file")"
  rm -f "$number_file"
}

# libjack's registry in /dev/shm holds at most eight servers, and a server that was killed
# keeps its entry until a server of the same name starts again. Once eight are stale no server
# starts at all ("Too many servers already active"), so each listed server that is not running
# is started and stopped once, which gives its entry back.
free_stale_jack_entries() {
  local registry=/dev/shm/jack-shm-registry prefix name pid
  [ -r "$registry" ] || return 0
  prefix="jack-$(id -u):"
  for name in $(grep -a -o "${prefix}[A-Za-z0-9_.-]*:" "$registry" | sed "s/^${prefix}//; s/:\$//" | sort -u); do
    pgrep -f "jackd -n $name( |\$)" >/dev/null && continue
    jackd -n "$name" --no-realtime -d dummy >/dev/null 2>&1 &
    pid=$!
    JACK_DEFAULT_SERVER="$name" wait_for 5 "the stale JACK server $name" jack_lsp || true
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# The kinds of JACK server the tests run on, as MIDICANVAS_JACK_KIND names them (the tests'
# own servers take theirs from it too, see tests/support/JackServer.h): synchronous, where a
# late client delays the cycle, and asynchronous, as performers run it; each hides faults that
# the other shows. Both with realtime scheduling: on a busy machine a client without it can be
# so late that even a synchronous server runs the cycle without it and loses its MIDI.
JACK_KINDS="sync-realtime async-realtime"

# jackd_options KIND: the server options of a kind.
jackd_options() {
  case "$1" in
    sync) echo "-S --no-realtime" ;;
    async) echo "--no-realtime" ;;
    sync-realtime) echo "-S --realtime" ;;
    async-realtime) echo "--realtime" ;;
    *) log "MIDICANVAS_JACK_KIND=$1 is none of sync, async, sync-realtime, async-realtime"; return 1 ;;
  esac
}

# start_jack NAME: a private JACK server on the dummy driver, of the kind MIDICANVAS_JACK_KIND
# names (the first of JACK_KINDS by default); exports JACK_DEFAULT_SERVER, and JACK_PID is the
# server's process.
start_jack() {
  local name="$1" options
  options="$(jackd_options "${MIDICANVAS_JACK_KIND:-${JACK_KINDS%% *}}")" || return 1
  # shellcheck disable=SC2086 # the options are separate words
  jackd -n "$name" $options -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
  JACK_PID=$!
  CLEANUP_PIDS+=($JACK_PID)
  export JACK_DEFAULT_SERVER="$name"
  wait_for 10 "the private JACK server $name" jack_lsp
}

# start_midimon BIN_DIR OUTPUT_FILE: the MIDI monitor of a build on the current JACK server,
# writing what it receives to OUTPUT_FILE (its own lines go to OUTPUT_FILE.log); returns once
# its two inputs are registered, so they are a program's MIDI ports 0 and 1 started after it.
# MIDIMON_PID is its process.
start_midimon() {
  local bin="$1" output="$2"
  "$bin/midimon" >"$output" 2>"$output.log" &
  MIDIMON_PID=$!
  CLEANUP_PIDS+=($MIDIMON_PID)
  wait_for 10 "the MIDI monitor" grep -q "listening" "$output.log"
}
