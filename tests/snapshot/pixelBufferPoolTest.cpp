// A picture is read into a buffer kept from a saved one, or into one the reader makes itself:
// the save never makes a fresh buffer where it is called (touching new memory costs more than
// the read-back), and a failed picture's pixels go back to the caller, not to the next read.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <thread>

#include "ofPixelBufferPool.h"
#include "ofSnapshotQueue.h"
#include "pixelSources.h"

namespace {

constexpr std::time_t kWhen = 1700000000;

TEST(PixelBuffers, ASavedPicturesBufferIsReadIntoAgainAFailedOnesIsNot) {
  ScratchFolder scratch;
  writeFile(scratch / "blocked", "");
  const TestCanvas canvas(40, 30);
  const size_t bytes = canvas.bgra.size();
  const PixelsAtHand pixels(canvas);
  const PixelsAtHand otherSize(TestCanvas(20, 30));
  struct Step {
    const PixelsAtHand& source;
    const char* folder;
    size_t bufferGiven;
  };
  const Step steps[] = {
      {pixels, "good", 0},         // nothing saved yet, nothing prepared
      {pixels, "good", bytes},     // the first picture's buffer
      {otherSize, "good", 0},      // only a buffer of another size is kept
      {pixels, "blocked", bytes},  // the second picture's buffer
      {pixels, "good", 0},         // it went back with the failed picture's pixels
      {pixels, "good", bytes},
  };
  ofSnapshotQueue queue;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const size_t given = steps[i].source.buffersGiven().size();
    ASSERT_TRUE(queue.save(steps[i].source, scratch / steps[i].folder, kPictureName, kWhen));
    queue.waitIdle();
    ASSERT_EQ(steps[i].source.buffersGiven().size(), given + 1);
    EXPECT_EQ(steps[i].source.buffersGiven().back(), steps[i].bufferGiven) << "step " << i;
  }
  const std::vector<ofSnapshotResult> results = queue.takeFinished();
  ASSERT_EQ(results.size(), std::size(steps));
  EXPECT_EQ(results[3].bgra, canvas.bgra) << "the failed picture's pixels come back with its result";
}

TEST(PixelBuffers, APreparedBufferIsMadeBesideTheCallerAndKept) {
  ofPixelBufferPool pool(2);
  pool.prepare(4000);
  std::vector<unsigned char> buffer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (buffer.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    buffer = pool.take(4000);
  }
  EXPECT_EQ(buffer.size(), 4000u);
  EXPECT_TRUE(pool.take(4000).empty()) << "one buffer was prepared";
}

TEST(PixelBuffers, ThePoolKeepsNoMoreThanItsCapacity) {
  ofPixelBufferPool pool(2);
  for (int i = 0; i < 3; ++i) pool.giveBack(std::vector<unsigned char>(16));
  pool.giveBack({});
  EXPECT_EQ(pool.take(16).size(), 16u);
  EXPECT_EQ(pool.take(16).size(), 16u);
  EXPECT_TRUE(pool.take(16).empty());
  EXPECT_TRUE(pool.take(0).empty());
}

}  // namespace
