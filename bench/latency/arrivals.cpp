/*
 * Matches each move of a stroke to the first hook stamp and the first received bend of its value
 * inside the stroke's inclusive span, and finds the longest gap between in-span times. arrivalsOf
 * builds one first-time map per source, then looks each move up in stroke order.
 */
#include "arrivals.h"

#include <algorithm>
#include <unordered_map>

namespace {

std::unordered_map<int, int64_t> firstTimes(const std::vector<TimedBend>& bends, int64_t from, int64_t to) {
  std::unordered_map<int, int64_t> first;
  for (const TimedBend& b : bends) {
    // emplace leaves an existing key alone, so the first in-span time of a value wins: 8200
    // received at 150 and then at 155 keeps 150.
    if (b.at >= from && b.at <= to) first.emplace(b.bend, b.at);
  }
  return first;
}

int64_t lookUp(const std::unordered_map<int, int64_t>& times, int bend) {
  const auto found = times.find(bend);
  return found == times.end() ? kNever : found->second;
}

}  // namespace

std::vector<Arrival> arrivalsOf(const Stroke& stroke, const std::vector<TimedBend>& hooked,
                                const std::vector<TimedBend>& received) {
  const auto atHook = firstTimes(hooked, stroke.begin, stroke.end);
  const auto atReceiver = firstTimes(received, stroke.begin, stroke.end);
  std::vector<Arrival> arrivals;
  arrivals.reserve(stroke.moves.size());
  for (const Move& move : stroke.moves) arrivals.push_back({lookUp(atHook, move.bend), lookUp(atReceiver, move.bend)});
  return arrivals;
}

int64_t longestGap(const std::vector<int64_t>& times, int64_t from, int64_t to) {
  int64_t longest = 0;
  int64_t previous = kNever;
  for (const int64_t t : times) {
    if (t < from || t > to) continue;
    if (previous != kNever) longest = std::max(longest, t - previous);
    previous = t;
  }
  return longest;
}
