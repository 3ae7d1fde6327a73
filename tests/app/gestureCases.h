#pragma once
// What each gesture shape plays, byte for byte, on port 1 and channel 1 of a 1366x768 window:
// the table both the recording output's tests and the real receiver's tests play.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ofBaseApp.h"

struct GestureCase {
  const char* name;
  int pressX, pressY;
  std::vector<std::pair<int, int>> drags;
  std::vector<std::vector<int>> expected;  // {receiver port, status, data1, data2}
};

inline const std::vector<GestureCase> kGestureCases = {
    GestureCase{"MiddleOfTheScreen", 683, 384, {{700, 284}},
                {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 63}, {1, 0x90, 60, 100},
                 {1, 0xE0, 0x20, 0x46}, {1, 0xB0, 1, 65}, {1, 0x80, 60, 100}}},
    GestureCase{"TopLeftDraggedDown", 0, 0, {{0, 1}, {0, 767}},
                {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 0}, {1, 0x90, 96, 100},
                 {1, 0xE0, 0x78, 0x3F}, {1, 0xB0, 1, 0},    // 8192 - 8
                 {1, 0xE0, 0x08, 0x10}, {1, 0xB0, 1, 0},    // 8192 - 6136
                 {1, 0x80, 96, 100}}},
    GestureCase{"BottomRightDraggedFarUpAndOut", 1365, 767, {{1365, 0}, {2000, -3000}},
                {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 126}, {1, 0x90, 24, 100},
                 {1, 0xE0, 0x78, 0x6F}, {1, 0xB0, 1, 126},  // 767 px up: 8192 + 6136
                 {1, 0xE0, 0x7F, 0x7F}, {1, 0xB0, 1, 127},
                 {1, 0x80, 24, 100}}},
    GestureCase{"BeyondMinus1024PixelsTheBendStaysAtZero", 400, 0, {{400, 1024}, {-10, 1500}},
                {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 37}, {1, 0x90, 96, 100},
                 {1, 0xE0, 0x00, 0x00}, {1, 0xB0, 1, 37},
                 {1, 0xE0, 0x00, 0x00}, {1, 0xB0, 1, 0},
                 {1, 0x80, 96, 100}}},
    GestureCase{"NoteStaysAtThePressHeightWhileDragging", 100, 100, {{100, 700}},
                {{1, 0xE0, 0x00, 0x40}, {1, 0xB0, 1, 9}, {1, 0x90, 86, 100},
                 {1, 0xE0, 0x40, 0x1A}, {1, 0xB0, 1, 9}, {1, 0x80, 86, 100}}},  // 8192 - 4800
};

inline std::string gestureCaseName(const testing::TestParamInfo<GestureCase>& info) { return info.param.name; }

// Plays the case's press, drags and release through the app's pointer hooks.
inline void playGesture(ofBaseApp& app, const GestureCase& c) {
  app.mousePressed(c.pressX, c.pressY, 0);
  for (const auto& [x, y] : c.drags) app.mouseDragged(x, y, 0);
  app.mouseReleased(0, 0, 0);
}
