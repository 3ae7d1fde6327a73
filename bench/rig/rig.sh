# What the benchmarks' scripts share, sourced after scripts/lib/common.sh: the one way they
# start a JACK server, the one median (by nearest rank, as bench/rig/percentiles.h), and the
# checks of their arguments. Sourcing it only defines functions.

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

# need_builds USAGE ARGUMENTS...: a benchmark's arguments are one build folder, or two (the
# second the baseline); else its usage on standard error and status 2.
need_builds() {
  local usage="$1"
  shift
  if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $usage" >&2
    exit 2
  fi
}

# need_tools BUILD_DIR TOOL...: the benchmark build's programs are there; else one line saying
# how to build them, and status 2.
need_tools() {
  local build="$1" tool
  shift
  for tool in "$@"; do
    if [ ! -x "$build/bin/$tool" ]; then
      log "$build/bin/$tool is missing: build $build with -DMIDICANVAS_TESTS=ON -DMIDICANVAS_BENCH=ON first"
      exit 2
    fi
  done
}
