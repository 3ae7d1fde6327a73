/*
 * Sorts a copy of the sample once and reads every figure from it by nearest rank.
 */
#include "percentiles.h"

#include <algorithm>
#include <cmath>

double nearestRank(const std::vector<double>& sorted, double p) {
  // The rank is ceil(p*n), clamped to 1..n: p 0.5 of 4 values gives rank 2, index 1.
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

Distribution distributionOf(std::vector<double> values) {
  Distribution d;
  d.count = values.size();
  if (values.empty()) return d;
  std::sort(values.begin(), values.end());
  d.min = values.front();
  d.p50 = nearestRank(values, 0.50);
  d.p90 = nearestRank(values, 0.90);
  d.p95 = nearestRank(values, 0.95);
  d.p99 = nearestRank(values, 0.99);
  d.max = values.back();
  return d;
}
