// The saves in flight are bounded by the pixels they hold, from the reservation to the result,
// so that a key held down cannot fill the memory with pictures waiting for the encoder.
#include <gtest/gtest.h>

#include "ofSnapshotQueue.h"
#include "snapshotFixtures.h"

namespace {

constexpr std::time_t kWhen = 1700000000;
constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr size_t kPictureBytes = kWidth * kHeight * 4;

TEST(SnapshotBound, ReservedPicturesFillTheBoundUntilTheirResultsAreIn) {
  ScratchFolder scratch;
  const TestCanvas canvas(kWidth, kHeight);
  ofSnapshotQueue queue(2 * kPictureBytes);
  EXPECT_TRUE(queue.hasRoomFor(kWidth, kHeight));
  const ofSnapshotQueue::Ticket first = queue.reserve(kWidth, kHeight, kWhen, scratch.path());
  EXPECT_TRUE(queue.hasRoomFor(kWidth, kHeight));
  const ofSnapshotQueue::Ticket second = queue.reserve(kWidth, kHeight, kWhen, scratch.path());
  EXPECT_FALSE(queue.hasRoomFor(kWidth, kHeight)) << "two pictures fill the bound";
  EXPECT_FALSE(queue.hasRoomFor(1, 1)) << "not even a pixel more";

  // One saved, one failed for want of pixels: both give their room back.
  queue.fill(first, canvas.bgra);
  queue.fill(second, {});
  queue.waitIdle();
  EXPECT_TRUE(queue.hasRoomFor(kWidth, 2 * kHeight));
  const std::vector<ofSnapshotResult> results = queue.takeFinished();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].saved) << results[0].error;
  EXPECT_FALSE(results[1].saved);
}

TEST(SnapshotBound, APictureLargerThanTheBoundIsSavedAlone) {
  ScratchFolder scratch;
  const TestCanvas canvas(kWidth, kHeight);
  ofSnapshotQueue queue(kPictureBytes - 1);
  ASSERT_TRUE(queue.hasRoomFor(kWidth, kHeight)) << "nothing in flight: one picture always fits";
  const ofSnapshotQueue::Ticket ticket = queue.reserve(kWidth, kHeight, kWhen, scratch.path());
  EXPECT_FALSE(queue.hasRoomFor(1, 1));
  queue.fill(ticket, canvas.bgra);
  queue.waitIdle();
  EXPECT_TRUE(queue.hasRoomFor(kWidth, kHeight));
  EXPECT_EQ(listFolder(scratch.path()).size(), 1u);
}

}  // namespace
