#pragma once
// Order statistics of a sample, by nearest rank: p99 of 400 values is the 396th smallest, the
// median of an even count the lower of the middle two. Every benchmark's figures come from here
// (the scripts' median, bench/rig/rig.sh, ranks alike).
#include <cstddef>
#include <vector>

struct Distribution {
  std::size_t count = 0;
  double min = 0, p50 = 0, p90 = 0, p95 = 0, p99 = 0, max = 0;
};

// All zero for an empty sample.
Distribution distributionOf(std::vector<double> values);

// The value at fraction `p` (0 < p <= 1) of sorted, non-empty `values`.
double nearestRank(const std::vector<double>& sorted, double p);
