// The pointer-to-MIDI mapping; values checked by hand from the formulas.
#include <gtest/gtest.h>

#include "gestureMapping.h"

namespace {

struct NoteCase {
  int y, height, note;
};

TEST(GestureMapping, NoteFollowsThePressHeight) {
  const NoteCase cases[] = {
      {0, 1080, 96},   {540, 1080, 60},  {1079, 1080, 24},  // 96 - 71.93
      {15, 1080, 95},  {14, 1080, 95},   {16, 1080, 94},    // 96 - y / 15 truncated
      {384, 768, 60},  {100, 768, 86},   {767, 768, 24},
      {540, 1081, 60},  // 96 - 35.967
      {1080, 1081, 24}, {541, 1081, 59},
      {300, 0, 96},     // an empty input range gives the top note
      {-20, 1080, 97},  // a press is never outside the window, but the mapping is not clamped
  };
  for (const auto& c : cases) EXPECT_EQ(noteFromHeight(c.y, c.height), c.note) << "y " << c.y << " of " << c.height;
}

TEST(GestureMapping, ModulationFollowsXAndIsClamped) {
  const int cases[][3] = {{0, 1366, 0},    {1365, 1366, 126}, {1366, 1366, 127}, {683, 1366, 63},
                          {-500, 1366, 0}, {9000, 1366, 127}, {960, 1920, 63},   {1919, 1920, 126}};
  for (const auto& c : cases) EXPECT_EQ(modulationFromX(c[0], c[1]), c[2]) << "x " << c[0] << " of " << c[1];
}

TEST(GestureMapping, BendFollowsTheDistanceToThePressAndStopsAtItsLimits) {
  const int cases[][3] = {
      {500, 500, 8192},   {500, 400, 8992},  {500, 600, 7392},   // 8 steps a pixel, up raises
      {1100, 75, 16383},  {1100, 76, 16383}, {1100, 77, 16376},  // 1024 px up is the limit
      {1100, 78, 16368},
      {0, 1024, 0},       {0, 5000, 0},      {0, -2000000, 16383},
  };
  for (const auto& c : cases) EXPECT_EQ(bendFromDrag(c[0], c[1]), c[2]) << "press " << c[0] << " y " << c[1];
}

}  // namespace
