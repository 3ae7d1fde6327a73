# What the benchmarks' scripts share, sourced after scripts/lib/common.sh: the one way they
# start a JACK server, and the one median (by nearest rank, as bench/rig/percentiles.h).

# start_bench_jack NAME PERIOD JACKD_OPTIONS...: a private JACK server on the dummy driver at
# 48 kHz and PERIOD frames a period, started last; exports JACK_DEFAULT_SERVER.
start_bench_jack() {
  local name="$1" period="$2"
  shift 2
  jackd -n "$name" "$@" -d dummy -r 48000 -p "$period" >/dev/null 2>&1 &
  CLEANUP_PIDS+=($!)
  export JACK_DEFAULT_SERVER="$name"
  wait_for 10 "the private JACK server $name" jack_lsp
}

# stop_last_started: stops the server (JACK, X) started last and forgets it.
stop_last_started() {
  local pid="${CLEANUP_PIDS[-1]}"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  unset 'CLEANUP_PIDS[-1]'
}

# median: the median of the numbers on standard input, one a line: the lower middle one of an
# even count; "-" when there are none.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'
}
