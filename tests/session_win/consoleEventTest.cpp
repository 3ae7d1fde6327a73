// Ctrl+C raised in the program's own console reaches the handler, which asks the loop to end
// and wakes it, and leaves the process running so that it can end in order.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ofSessionEnd.h"

namespace {

std::atomic<int> wakes{0};

TEST(ConsoleEvents, CtrlCAsksTheLoopToEndAndWakesIt) {
  // A test run's output goes to files, so the process may have no console to raise the event
  // in: it gets one of its own (which resets the console's handlers, so before they are set).
  if (!GetConsoleWindow()) AllocConsole();
  ofWatchSessionEnd();
  ofSetSessionEndWaker([] { ++wakes; });
  ASSERT_FALSE(ofSessionEndRequested());
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    GTEST_SKIP() << "Ctrl+C cannot be raised here: GenerateConsoleCtrlEvent failed with error " << GetLastError();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (wakes.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ofSessionEndRequested());
  EXPECT_EQ(wakes.load(), 1);
  ofSetSessionEndWaker(nullptr);
}

}  // namespace
