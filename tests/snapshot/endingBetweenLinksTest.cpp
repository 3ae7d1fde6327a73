// A program that ends at once while a picture and its take receive their names leaves both
// names or neither, never a picture without its take. The two links are microseconds apart, so
// this binary stands in for link(2): right after the picture's link it ends the program at once
// on another thread, as a second signal does, and gives that end time to leave the folder as it
// would be when the process goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "ofFileSaving.h"
#include "ofTemporaryFiles.h"
#include "snapshotFixtures.h"

namespace {

std::function<void()> afterThePicturesLink;

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int link(const char* from, const char* to) {
  const int result = static_cast<int>(syscall(SYS_link, from, to));
  if (result == 0 && afterThePicturesLink && endsWith(to, ".png")) {
    std::function<void()> once;
    once.swap(afterThePicturesLink);
    once();
  }
  return result;
}

namespace {

// Saves a picture and its take into `folder` and ends the program at once between their links:
// true when what is left then is both files or neither.
bool endingBetweenTheLinksLeavesBothOrNeither(const std::string& folder) {
  std::vector<std::string> leftBehind;
  std::promise<void> endedPromise;
  std::future<void> ended = endedPromise.get_future();
  std::thread ending;
  afterThePicturesLink = [&] {
    ending = std::thread([&] {
      ofRemoveTemporariesInFlight();
      // What the process leaves as it exits at once now.
      leftBehind = listFolder(folder);
      endedPromise.set_value();
    });
    // Far longer than an end that does not wait for this save takes; one that waits for it
    // cannot end before this returns.
    ended.wait_for(std::chrono::milliseconds(500));
  };
  const std::vector<unsigned char> png{'p', 'n', 'g'};
  const std::vector<unsigned char> mid{'m', 'i', 'd'};
  ofSaveFilesNoReplace(folder, "IMG", {{".png", ofContentOf(png)}, {".mid", ofContentOf(mid)}});
  if (!ending.joinable()) {
    std::fputs("the picture was never linked\n", stderr);
    return false;
  }
  ending.join();
  const std::vector<std::string> both{"IMG.mid", "IMG.png"};
  if (leftBehind == both || leftBehind.empty()) return true;
  std::fprintf(stderr, "left behind: %s\n", testing::PrintToString(leftBehind).c_str());
  return false;
}

// Ending at once closes the temporary files for good: in a process of its own.
TEST(EndingAtOnce, BetweenThePicturesNameAndItsTakesLeavesBothOrNeither) {
  ScratchFolder scratch;
  EXPECT_EXIT(std::exit(endingBetweenTheLinksLeavesBothOrNeither(scratch.path()) ? 0 : 1), testing::ExitedWithCode(0),
              "");
}

}  // namespace
