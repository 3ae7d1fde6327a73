#pragma once
// What gtest captured of standard output or standard error, once the log's writer thread has
// written every line logged before the call.
#include <gtest/gtest.h>

#include <string>

#include "ofLog.h"

inline std::string capturedStdout() {
  ofFlushLog();
  return testing::internal::GetCapturedStdout();
}

inline std::string capturedStderr() {
  ofFlushLog();
  return testing::internal::GetCapturedStderr();
}
