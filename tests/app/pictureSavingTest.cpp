// Saving a picture with its take: both files or neither, what the performer is told, and what
// a failed save gives back to be put back, with real files and no GL (the pixels are at hand
// or held by the test, as the render thread's come later).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CapturedLog.h"
#include "MidiTakeFile.h"
#include "MidiTakeRecorder.h"
#include "ofUtils.h"
#include "pictureSaving.h"
#include "pixelSources.h"

namespace {

constexpr std::time_t kWhen = 1700000000;

// A take of one note on one port.
MidiTake aNote() {
  const MidiTakeRecorder::Clock::time_point start = MidiTakeRecorder::Clock::now();
  MidiTakeRecorder take(MidiTakeRecorder::kDefaultBlocks, start);
  take.usePort("receiver:in 1");
  take.record({0x90, 60, 100}, start + std::chrono::milliseconds(5));
  take.record({0x80, 60, 100}, start + std::chrono::milliseconds(9));
  return take.finish(start + std::chrono::milliseconds(10));
}

class PictureSavingTest : public testing::Test {
protected:
  // Saves with a take finished only when asked, and counts the asks.
  bool save(const ofPixelSource& picture, MidiTake take) {
    return saving.save(kWhen, picture, [&] {
      ++takesFinished;
      return std::move(take);
    });
  }
  PictureSaving::Finished finishedOnceIdle() {
    saving.waitIdle();
    return saving.finished();
  }

  ScratchFolder scratch;
  const TestCanvas canvas{40, 30};
  const PixelsAtHand pixels{canvas};
  PictureSaving saving;
  int takesFinished = 0;
};

TEST_F(PictureSavingTest, SavesThePictureAndItsTakeUnderOneNameAndLogsBoth) {
  saving.prepareFor(pixels, scratch.path() + "/");
  const std::vector<unsigned char> noteFile = midiFileOf(aNote());
  ASSERT_TRUE(save(pixels, aNote()));
  captureStdout();
  const PictureSaving::Finished finished = finishedOnceIdle();
  const std::string stem = scratch.path() + "/IMG " + ofGetTimestampString("%Y-%m-%d %H-%M-%S", kWhen);
  EXPECT_EQ(capturedStdout(), "[notice ] saved \"" + stem + ".png\" and \"" + stem + ".mid\"\n");
  EXPECT_EQ(finished.status, "> IMAGE SAVED");
  EXPECT_TRUE(finished.picturesBack.empty());
  EXPECT_TRUE(finished.takesBack.empty());
  EXPECT_EQ(readFile(stem + ".mid"), std::string(noteFile.begin(), noteFile.end()));
  EXPECT_TRUE(decodePng(stem + ".png").ok);
  EXPECT_FALSE(saving.finished().status) << "each save is told once";
}

TEST_F(PictureSavingTest, AFailedSaveGivesThePictureAndTheTakeBack) {
  writeFile(scratch / "blocked", "in the way");
  saving.prepareFor(pixels, scratch / "blocked/");
  const MidiTake note = aNote();
  ASSERT_TRUE(save(pixels, note));
  ASSERT_TRUE(save(pixels, MidiTake{})) << "a take with nothing played comes back too";
  const PictureSaving::Finished finished = finishedOnceIdle();
  EXPECT_EQ(finished.status, "> IMAGE NOT SAVED : Not a directory");
  ASSERT_EQ(finished.picturesBack.size(), 2u);
  EXPECT_EQ(finished.picturesBack[0], canvas.bgra);
  ASSERT_EQ(finished.takesBack.size(), 2u);
  EXPECT_EQ(midiFileOf(finished.takesBack[0]), midiFileOf(note)) << "the take comes back whole";
  EXPECT_TRUE(finished.takesBack[1].empty());
}

// Two saves finish together, the first failed: the performer is told of the failure, not
// hidden behind the second's "> IMAGE SAVED".
TEST_F(PictureSavingTest, AFailureIsToldWhenAnotherSaveFinishesWithIt) {
  HeldPixels held(canvas.width, canvas.height);
  saving.prepareFor(pixels, scratch.path() + "/");
  ASSERT_TRUE(save(held, aNote()));
  ASSERT_TRUE(save(pixels, aNote()));
  held.bring({});
  const PictureSaving::Finished finished = finishedOnceIdle();
  EXPECT_EQ(finished.status, "> IMAGE NOT SAVED : the pixels do not fill a picture of 40x30");
  EXPECT_EQ(finished.takesBack.size(), 1u);
  EXPECT_EQ(listFolder(scratch.path()).size(), 2u) << "the second picture and its take";
}

// Past the bound of saves in flight nothing is taken: the caller keeps its take for the next.
TEST(PictureSavingBound, ASavePastItTakesNeitherThePictureNorTheTake) {
  ScratchFolder scratch;
  const TestCanvas canvas(40, 30);
  HeldPixels held(canvas.width, canvas.height);
  PictureSaving saving(static_cast<std::size_t>(canvas.width) * canvas.height * 4);
  saving.prepareFor(held, scratch.path() + "/");
  int asked = 0;
  const PictureSaving::TakeFinisher finish = [&asked] {
    ++asked;
    return MidiTake{};
  };
  ASSERT_TRUE(saving.save(kWhen, held, finish));
  EXPECT_FALSE(saving.save(kWhen, held, finish));
  EXPECT_EQ(asked, 1) << "no take is ended for a picture not taken";
  EXPECT_EQ(held.readsWaiting(), 1u) << "nor is it read";
  held.bring(canvas.bgra);
  saving.waitIdle();
  EXPECT_EQ(saving.finished().status, "> IMAGE SAVED");
  EXPECT_TRUE(saving.save(kWhen, PixelsAtHand(canvas), finish));
  EXPECT_EQ(asked, 2);
}

}  // namespace
