// The saves in flight are bounded by the pixels they hold, from the save to the result, so that
// a key held down cannot fill the memory with pictures waiting for the encoder. A picture past
// the bound is neither read nor given a companion: its caller keeps everything for the next.
#include <gtest/gtest.h>

#include <optional>

#include "ofSnapshotQueue.h"
#include "pixelSources.h"

namespace {

constexpr std::time_t kWhen = 1700000000;
constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr size_t kPictureBytes = kWidth * kHeight * 4;

TEST(SnapshotBound, PicturesInFlightFillTheBoundUntilTheirResultsAreIn) {
  ScratchFolder scratch;
  const TestCanvas canvas(kWidth, kHeight);
  ofSnapshotQueue queue(2 * kPictureBytes);
  HeldPixels held(kWidth, kHeight);
  const std::optional<ofSnapshotQueue::Ticket> first = queue.save(held, scratch.path(), kPictureName, kWhen);
  const std::optional<ofSnapshotQueue::Ticket> second = queue.save(held, scratch.path(), kPictureName, kWhen);
  ASSERT_TRUE(first && second);
  bool companionMade = false;
  const ofSnapshotQueue::CompanionMaker companion = [&companionMade]() -> std::unique_ptr<ofSnapshotCompanion> {
    companionMade = true;
    return nullptr;
  };
  EXPECT_FALSE(queue.save(held, scratch.path(), kPictureName, kWhen, companion)) << "two pictures fill the bound";
  EXPECT_FALSE(queue.save(HeldPixels(1, 1), scratch.path(), kPictureName, kWhen)) << "not even a pixel more";
  EXPECT_EQ(held.readsWaiting(), 2u) << "a picture past the bound is not read";
  EXPECT_FALSE(companionMade) << "a picture past the bound gets no companion";

  // One saved, one failed for want of pixels: both give their room back.
  held.bring(canvas.bgra);
  held.bring({});
  queue.waitIdle();
  const std::vector<ofSnapshotResult> results = queue.takeFinished();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].ticket, *first);
  EXPECT_TRUE(results[0].saved) << results[0].error;
  EXPECT_EQ(results[1].ticket, *second);
  EXPECT_FALSE(results[1].saved);
  EXPECT_TRUE(queue.save(PixelsAtHand(TestCanvas(kWidth, 2 * kHeight)), scratch.path(), kPictureName, kWhen));
}

TEST(SnapshotBound, APictureLargerThanTheBoundIsSavedAlone) {
  ScratchFolder scratch;
  const TestCanvas canvas(kWidth, kHeight);
  ofSnapshotQueue queue(kPictureBytes - 1);
  HeldPixels held(kWidth, kHeight);
  ASSERT_TRUE(queue.save(held, scratch.path(), kPictureName, kWhen)) << "nothing in flight: one picture always fits";
  EXPECT_FALSE(queue.save(HeldPixels(1, 1), scratch.path(), kPictureName, kWhen));
  held.bring(canvas.bgra);
  queue.waitIdle();
  EXPECT_EQ(listFolder(scratch.path()).size(), 1u);
  EXPECT_TRUE(queue.save(PixelsAtHand(canvas), scratch.path(), kPictureName, kWhen));
}

}  // namespace
