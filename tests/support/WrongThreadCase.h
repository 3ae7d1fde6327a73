#pragma once
// A table of calls that belong to one thread: each row makes its object on the test's thread,
// which so becomes the owner, and another thread then calls it. In a debug build the call
// fails at once with a line naming it and the thread it belongs to.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

struct WrongThreadCase {
  const char* name;
  // Runs on the test's thread and returns what another thread then calls.
  std::function<std::function<void()>()> makeHere;
  const char* failure;
};

inline void PrintTo(const WrongThreadCase& c, std::ostream* out) { *out << c.name; }

inline std::string wrongThreadCaseName(const testing::TestParamInfo<WrongThreadCase>& info) {
  return info.param.name;
}

// The row's call, made on another thread, ends the process with the row's failure line.
inline void expectDeathOnAnotherThread(const WrongThreadCase& c) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const std::function<void()> call = c.makeHere();
        std::thread(call).join();
      },
      c.failure);
}
