#pragma once
// The one clock every part of the benchmark stamps with: CLOCK_MONOTONIC, in nanoseconds. The
// injector, the receiver and the program under test are separate processes, and it is the
// clock they share. JACK's dummy driver keeps a clock of its own, so JACK's frame times are
// never used.
#include <time.h>

#include <chrono>
#include <cstdint>

inline int64_t monotonicNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A steady_clock time (the receiver's stamps) on the same scale; libstdc++'s steady_clock reads
// CLOCK_MONOTONIC on Linux.
inline int64_t monotonicNanos(std::chrono::steady_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}
