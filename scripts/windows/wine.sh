# Wine for the Windows stage, sourced after scripts/lib/common.sh.

# start_wine PREFIX: a Wine prefix of its own inside the build tree (made on first use), and one
# persistent wineserver for the whole run, so each program starts in a fraction of a second.
# Exports WINEPREFIX; stop_wine ends the server and every Wine process.
start_wine() {
  export WINEPREFIX="$1" WINEDEBUG=-all
  # No .NET or HTML engine to install, no menu entries to write. GLFW's joystick support
  # (DirectInput, XInput) is left unloaded: under Wine it makes each start wait for services.
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,dinput8,xinput1_4="
  # The prefix is made by a server of its own, which ends once it is written; the persistent
  # server then starts the prefix's services afresh. A prefix whose making was cut short
  # never starts a program (kernel32.dll is missing), so it is made anew.
  if [ ! -f "$WINEPREFIX/.made" ]; then
    log "making the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    timeout 300 wineboot -i >/dev/null 2>&1
    timeout 60 wineserver -w
    touch "$WINEPREFIX/.made"
  fi
  wineserver -f -p >/dev/null 2>&1 &
  CLEANUP_PIDS+=($!)
  # A crash ends the program at once with a failing status instead of waiting in a dialog or a
  # debugger: without a Debugger value Wine still starts winedbg, which reports the crashed
  # program's status as 0 and at times never returns; an empty one starts nothing. With no
  # window manager, a window's close must not wait for one.
  wine_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
  wine_reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
  wine_reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d ''
}

# stop_wine: ends every process of the prefix's server, then the server.
stop_wine() {
  [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver -k >/dev/null 2>&1 || true
}

# wine_reg ARGS...: `reg ARGS... /f` inside the prefix.
wine_reg() { timeout 60 wine reg "$@" /f >/dev/null 2>&1 || true; }

# install_wine_midi_driver DLL: the tests' MIDI driver as the prefix's only audio driver.
install_wine_midi_driver() {
  local dll="$1" name
  name="$(basename "$dll" .drv)"
  cp "$dll" "$WINEPREFIX/drive_c/windows/system32/"
  wine_reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d "${name#wine}"
}
