# The test command's stages, run side by side; sourced after scripts/lib/common.sh. Each stage
# is one command in a session of its own, its output in a log file of its own
# ($STAGE_LOGS/NAME.log), shown in one block, each line prefixed with the stage's name, when the
# stage ends. A stage's start and end, in seconds since stages_begin, and its CPU time go to
# $STAGE_LOGS/times.
# Whatever a stage leaves running in its session ends with it, and stages_end ends the sessions
# of the stages still running when the command itself ends.

# Under build-logs/, which git ignores, so the Debian package's copy of the tree leaves it out.
STAGE_LOGS="$ROOT/build-logs"

stages_begin() {
  rm -rf "$STAGE_LOGS"
  mkdir -p "$STAGE_LOGS"
  STAGES_STARTED=$(date +%s)
  export STAGE_LOGS STAGES_STARTED
}

# stage_say TEXT: one line of the command's own, never inside another stage's block.
stage_say() {
  { flock 9; log "$*"; } 9>"$STAGE_LOGS/.print"
}

# end_session SID: TERM to every process left in the session, KILL to those that outlive 10 s.
end_session() {
  local sid="$1"
  pkill -TERM -s "$sid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    pgrep -s "$sid" >/dev/null || return 0
    sleep 0.1
  done
  pkill -KILL -s "$sid" 2>/dev/null || true
}

# children_cpu FILE: writes to FILE the CPU seconds, user and system, of this shell's children
# that have ended (`times` in this shell itself: a subshell's has other children).
children_cpu() {
  times >"$1.times"
  awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t }' \
    "$1.times" >"$1"
  rm -f "$1.times"
}

# stage NAME NICENESS COMMAND...: runs COMMAND as the stage NAME, at NICENESS (0 for the stages
# whose timing is tested, more for the builds that only fill the cores left over), and waits
# for it; returns its status.
stage() {
  local name="$1" niceness="$2" log="$STAGE_LOGS/$1.log" code=0 sid started ended cpu
  shift 2
  started=$(date +%s)
  children_cpu "$STAGE_LOGS/$name.cpu"
  cpu=$(cat "$STAGE_LOGS/$name.cpu")
  stage_say "$name: started at $((started - STAGES_STARTED)) s"
  # Where the kernel shares the CPU out by session first (autogroup), a niceness counts only
  # among the session's own processes: the session itself gets the stage's niceness too.
  # shellcheck disable=SC2016 # expanded by the stage's shell
  setsid bash -c 'echo "$1" >/proc/self/autogroup 2>/dev/null; shift; exec nice -n "$@"' \
    _ "$niceness" "$niceness" "$@" >"$log" 2>&1 </dev/null &
  sid=$!
  echo "$sid" >"$STAGE_LOGS/$name.sid"
  wait "$sid" || code=$?
  end_session "$sid"
  rm -f "$STAGE_LOGS/$name.sid"
  ended=$(date +%s)
  children_cpu "$STAGE_LOGS/$name.cpu"
  cpu=$(($(cat "$STAGE_LOGS/$name.cpu") - cpu))
  rm -f "$STAGE_LOGS/$name.cpu"
  echo "$name $((started - STAGES_STARTED)) $((ended - STAGES_STARTED)) $cpu $code" >>"$STAGE_LOGS/times"
  {
    flock 9
    sed "s/^/[$name] /" "$log" >&2
    if [ "$code" -eq 0 ]; then
      log "$name: passed, from $((started - STAGES_STARTED)) s to $((ended - STAGES_STARTED)) s"
    else
      log "$name: FAILED with status $code, from $((started - STAGES_STARTED)) s to $((ended - STAGES_STARTED)) s (log: $log)"
    fi
  } 9>"$STAGE_LOGS/.print"
  echo "$code" >"$STAGE_LOGS/$name.status"
  return "$code"
}

# stage_skip NAME WHY: a stage that cannot run because one it needs failed; it counts as failed.
stage_skip() {
  stage_say "$1: FAILED, not run: $2"
  echo 1 >"$STAGE_LOGS/$1.status"
}

# stage_passed NAME: waits until the stage NAME (of another lane) has ended; true if it passed.
stage_passed() {
  while [ ! -f "$STAGE_LOGS/$1.status" ]; do sleep 1; done
  [ "$(cat "$STAGE_LOGS/$1.status")" = 0 ]
}

# lane NAME FUNCTION: runs FUNCTION, a sequence of stages, in the background beside the other
# lanes. stages_wait waits for them all.
LANE_PIDS=()
lane() {
  "$2" &
  LANE_PIDS+=($!)
}

# stages_wait: waits for every lane; true if every stage passed, and prints each stage's times
# and the CPU time it took (of its processes that ended before it did).
stages_wait() {
  local pid status=0 name started ended cpu code
  for pid in "${LANE_PIDS[@]}"; do wait "$pid" || true; done
  LANE_PIDS=()
  log "$(printf '%-22s %6s %6s %6s %6s' stage start end took cpu) (seconds; cpu: user and system time)"
  sort -k2,2n "$STAGE_LOGS/times" | while read -r name started ended cpu code; do
    log "$(printf '%-22s %6s %6s %6s %6s  %s' "$name" "$started" "$ended" "$((ended - started))" "$cpu" \
      "$([ "$code" -eq 0 ] && echo passed || echo "FAILED ($code)")")"
  done
  log "the whole command: $(($(date +%s) - STAGES_STARTED)) s"
  for code in "$STAGE_LOGS"/*.status; do
    [ "$(cat "$code")" = 0 ] || status=1
  done
  return $status
}

# stages_end: on the command's exit, ends the lanes, so that they start no further stage, then
# the sessions of the stages still running.
stages_end() {
  local file pid
  for pid in "${LANE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${LANE_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  for file in "$STAGE_LOGS"/*.sid; do
    [ -f "$file" ] || continue
    end_session "$(cat "$file")"
  done
}
