# The ALSA stage's scenarios, run by the guest's PID 1 in one boot. Each leaves its files in
# $MCOUT for check.py: the receivers' stamped events, the drags' stamps, the program's console,
# and events.txt, a line per step ("what value"; instants in CLOCK_MONOTONIC nanoseconds,
# durations in hundredths of a second).
export PATH=/usr/sbin:/usr/bin HOME=/root LANG=C.UTF-8 DISPLAY=:1
O=$MCOUT T=$MCBUILD/tests/alsa W=1024 H=768
up() { cut -d' ' -f1 /proc/uptime; }
say() { echo "guest $(up)s: $*" >/dev/console; }
event() { echo "$*" >>$O/events.txt; }
mono() { awk '/^now at/ {print $3; exit}' /proc/timer_list; }  # CLOCK_MONOTONIC, nanoseconds
trap 'say "powering off"; sync; echo o >/proc/sysrq-trigger; sleep 30' EXIT
say "bash running"
cs() { local u r; read -r u r </proc/uptime; echo $((${u%.*} * 100 + 10#${u#*.})); }  # uptime, 1/100 s
wait_for() { # [-q] SECONDS COMMAND...: true once COMMAND is, false after SECONDS (one decimal at most)
  local quiet= t end; [ "$1" = -q ] && quiet=1 && shift
  t=$1; shift; [[ $t == *.* ]] || t=$t.0
  end=$(($(cs) + ${t%.*} * 100 + ${t#*.} * 10))
  until "$@"; do [ "$(cs)" -lt $end ] || { [ -n "$quiet" ] || say "timeout: $*"; return 1; }; sleep 0.1; done
}
Xvfb :1 -screen 0 ${W}x${H}x24 -nolisten tcp >$O/xvfb.txt 2>&1 &
wait_for 60 xdpyinfo >/dev/null 2>&1 || exit 1
say "Xvfb ready"
# The receivers: "reader" (128:0) also takes what comes out of Midi Through; "leaver" (129:0)
# is killed while a note sounds on it; "sleeper" (130:0) stops reading for good. VirMIDI ports
# hand what they get to their raw devices.
$T/alsa_receiver reader 14:0 >$O/reader.txt 2>&1 &
reader=$!
wait_for 20 grep -q ready $O/reader.txt || exit 1
$T/alsa_receiver leaver >$O/leaver.txt 2>&1 &
leaver=$!
wait_for 20 grep -q ready $O/leaver.txt || exit 1
$T/alsa_receiver sleeper >$O/sleeper.txt 2>&1 &
sleeper=$!
wait_for 20 grep -q ready $O/sleeper.txt || exit 1
for d in 0 1; do stdbuf -oL amidi -p hw:0,$d -d >$O/virmidi-0-$d.txt 2>&1 & done
aconnect -l >$O/ports.txt
"$MCBUILD/bin/midicanvas" >$O/program.txt 2>&1 &
prog=$!
wait_for 120 xdotool search --onlyvisible --pid $prog >/dev/null 2>&1 || { say "no window"; exit 1; }
say "program window shown"
# The port the program's sequencer client sends to.
target() { awk '/"ofxMidiOut Client"/ {f = 1} f && /Connecting To:/ {sub(/\[.*/, "", $3); print $3; exit}' /proc/asound/seq/clients; }
connected() { [ -n "$(target)" ]; }
moved() { [ "$(target)" != "$1" ]; }
wait_for 60 connected || exit 1
note_offs() { cat $O/reader.txt $O/leaver.txt $O/virmidi-*.txt 2>/dev/null | tr -d ' \n' | grep -oi '8[0-9a-f]..64' | wc -l; }
more_note_offs() { [ "$(note_offs)" -gt "$1" ]; }
# A press in the middle, a drag up and to the right, a release: on whatever port is open.
stroke() {
  local cx=$((W / 2)) cy=$((H / 2)) d before moves=()
  before=$(note_offs)
  for d in 20 40 60 80 100; do moves+=(mousemove $((cx + 2 * d)) $((cy - d)) sleep 0.05); done
  xdotool mousemove $cx $cy mousedown 1 sleep 0.05 "${moves[@]}" mouseup 1
  wait_for 30 more_note_offs "$before" && say "stroke on $(target)"
  event "stroke $(target)"
}
# F2 until the program sends to port $1. A press outside the selection mode shows the port and
# enters the mode (200 frames); a press inside it steps, and the program reconnects at once.
step_to() {
  local want=$1 k was
  for ((k = 0; k < 16; k++)); do
    was=$(target); [ "$was" = "$want" ] && { event "step $want"; return 0; }
    xdotool key F2
    wait_for -q 1.5 moved "$was"
  done
  say "never reached $want"
  event "step-failed $want"
  return 1
}
event "start $(target)"
say "starts on $(target)"

# 1. The gesture's bytes on port 1 (VirMIDI 0-0), port 2, a user client.
stroke
step_to 17:0 && stroke
step_to 128:0 && stroke

# 2. A drag at 1,000 moves a second for 8 s into a receiver that reads.
$T/alsa_drag 1000 8 >$O/drag-reading.txt
sleep 1
say "fast drag done"

# 3. The receiver stops reading during a fast drag; the canvas is cleared (Backspace) while the
# pen is still down, so that what the screen shows after the drag was drawn while it was
# stopped; the pen is released while it is stopped; a key meanwhile; then it reads again.
$T/alsa_drag 1000 6 >$O/drag-stopped.txt &
drag=$!
sleep 2
t=$(mono)
kill -STOP $reader
event "stopped $t"
sleep 0.5
xdotool key BackSpace
wait $drag
sleep 0.5
xwd -root -silent >$O/while-stopped.xwd
keys_before=$(grep -c 'key 97' $O/program.txt)
xdotool key a
if wait_for 5 eval '[ "$(grep -c "key 97" $O/program.txt)" -gt '"$keys_before"' ]'; then
  event "key-while-stopped answered"
else
  event "key-while-stopped unanswered"
fi
sleep 2
t=$(mono)
kill -CONT $reader
event "continued $t"
sleep 3
say "stopped receiver done"

# 4. A receiver that leaves while a note sounds; F2 F2 then reaches another port.
step_to 129:0 && {
  xdotool mousemove $((W / 2)) $((H / 2)) mousedown 1 sleep 0.1 mousemove $((W / 2)) $((H / 2 - 20)) sleep 0.3
  kill -9 $leaver
  event "leaver killed"
  sleep 0.3
  xdotool mousemove $((W / 2)) $((H / 2 - 40)) sleep 0.1 mouseup 1
  sleep 1
  was=$(target)
  sleep 4  # the selection mode of the last F2 is over: the first F2 only shows the port
  xdotool key F2; sleep 0.5; xdotool key F2
  wait_for 5 moved "$was"
  event "after-leave $(target)"
  stroke
}

# 5. A receiver that stops reading for good: a port change waits a second for it at most.
step_to 130:0 && {
  kill -STOP $sleeper
  $T/alsa_drag 1000 2 >$O/drag-sleeper.txt
  sleep 4  # the selection mode of the last F2 is over: the first F2 only shows the port
  t0=$(cs)
  xdotool key F2; sleep 0.5; xdotool key F2
  wait_for 10 moved 130:0
  event "after-sleep $(target) $(( $(cs) - t0 ))"
}

# 6. On to Midi Through, past the last port: the wrap to port 0.
step_to 14:0 && stroke

xdotool key Escape
t0=$(cs)
(sleep 30; say "still running 30 s after Escape: killed"; kill -9 $prog) &
watchdog=$!
status=0
wait $prog || status=$?
kill $watchdog 2>/dev/null
event "exit $status $(( $(cs) - t0 ))"
kill -9 $sleeper
say "program ended with status $status"
