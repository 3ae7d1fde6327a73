/*
 * Converts clock times to the file's millisecond ticks, clamped to the 32-bit range, and treats a
 * take as empty when none of its parts has an opening or a block.
 */
#include "MidiTake.h"

#include <algorithm>
#include <limits>

std::uint32_t MidiTake::ticksAfter(Clock::time_point origin, Clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - origin).count();
  return static_cast<std::uint32_t>(std::clamp<long long>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

bool MidiTake::empty() const {
  return std::all_of(parts.begin(), parts.end(), [](const Part& part) { return part.opening.empty() && part.blocks.empty(); });
}
