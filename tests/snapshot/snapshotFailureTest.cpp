// A save that cannot complete reports the system's error, gives the pixels back and leaves
// no file behind, neither under the final name nor as a temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ofSnapshotQueue.h"
#include "pixelSources.h"

namespace {

constexpr std::time_t kWhen = 1700000000;

// Runs one save on a queue of its own, waits until it is idle and takes its results; exactly one
// is expected, and if none came back a default result is returned so the caller's checks fail
// instead of indexing an empty vector.
ofSnapshotResult saveOne(const TestCanvas& canvas, const std::string& folder) {
  ofSnapshotQueue queue;
  queue.save(PixelsAtHand(canvas), folder, kPictureName, kWhen);
  queue.waitIdle();
  std::vector<ofSnapshotResult> results = queue.takeFinished();
  EXPECT_EQ(results.size(), 1u);
  return results.empty() ? ofSnapshotResult{} : std::move(results[0]);
}

// A failed save must report the given error text, name no path, and return the canvas's width,
// height and BGRA bytes exactly as they were handed in, so the caller can retry with nothing lost.
void expectFailedWithPixelsBack(const ofSnapshotResult& result, const TestCanvas& canvas, const char* error) {
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.error, error);
  EXPECT_TRUE(result.path.empty());
  EXPECT_EQ(result.width, canvas.width);
  EXPECT_EQ(result.height, canvas.height);
  EXPECT_TRUE(result.bgra == canvas.bgra) << "the pixels must come back unchanged";
}

// name becomes the test's name; plainFile is written relative to the scratch folder and dataFolder
// is resolved against the same folder.
struct BlockedFolderCase {
  const char* name;
  const char* plainFile;  // made a plain file inside the scratch folder
  const char* dataFolder;  // the folder the picture is saved into
};

class BlockedDataFolder : public testing::TestWithParam<BlockedFolderCase> {};

// A plain file sits where a folder is needed, so the save fails; the listing holding only that
// file shows neither the picture nor a temporary file was left, and the file's text shows it was
// not touched.
TEST_P(BlockedDataFolder, FailsWithNotADirectory) {
  ScratchFolder scratch;
  writeFile(scratch / GetParam().plainFile, "in the way");
  const TestCanvas canvas(40, 30);
  expectFailedWithPixelsBack(saveOne(canvas, scratch / GetParam().dataFolder), canvas, "Not a directory");
  EXPECT_EQ(listFolder(scratch.path()), std::vector<std::string>{GetParam().plainFile});
  EXPECT_EQ(readFile(scratch / GetParam().plainFile), "in the way");
}

// In the second case the folder "bin/data/" lies under the plain file "bin", so the failure comes
// from a parent rather than the folder itself, and the trailing slash is kept to be accepted like
// any other folder name.
INSTANTIATE_TEST_SUITE_P(PlainFiles, BlockedDataFolder,
                         testing::Values(BlockedFolderCase{"DataFolderIsAFile", "data", "data"},
                                         BlockedFolderCase{"ParentIsAFile", "bin", "bin/data/"}),
                         [](const testing::TestParamInfo<BlockedFolderCase>& info) { return info.param.name; });

// A 64 KiB tmpfs.
class SmallFileSystem : public testing::Test {
protected:
  // Mounting needs privilege; GTEST_SKIP here skips the test body and leaves mounted_ false, which
  // TearDown and FullFileSystem::SetUp both check.
  void SetUp() override {
    if (mount("tmpfs", scratch_.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "mounting a small tmpfs needs root with CAP_SYS_ADMIN: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the tmpfs is detached before
    // ScratchFolder removes the folder it was mounted on.
    if (mounted_) umount2(scratch_.path().c_str(), MNT_DETACH);
  }

  ScratchFolder scratch_;
  bool mounted_ = false;
};

// The companion writes 128 pieces of 1024 bytes, 128 KiB, twice the 64 KiB tmpfs, so its write
// fails; the picture must then be dropped too, and made keeps the raw pointer so the returned
// companion can be checked as the very object the maker built.
TEST_F(SmallFileSystem, APictureWhoseCompanionDoesNotFitIsNotSavedEither) {
  const TestCanvas canvas(40, 30);
  ofSnapshotQueue queue;
  const ofSnapshotCompanion* made = nullptr;
  queue.save(PixelsAtHand(canvas), scratch_.path(), kPictureName, kWhen, [&made] {
    auto companion = std::make_unique<WrittenCompanion>([](ofByteSink& out) {
      const std::vector<unsigned char> piece(1024, 0x42);
      for (int i = 0; i < 128; ++i) out.write(piece.data(), piece.size());
    });
    made = companion.get();
    return companion;
  });
  queue.waitIdle();
  const std::vector<ofSnapshotResult> results = queue.takeFinished();
  ASSERT_EQ(results.size(), 1u);
  expectFailedWithPixelsBack(results[0], canvas, "No space left on device");
  EXPECT_EQ(results[0].companion.get(), made) << "the companion comes back with the pixels";
  // The streamed message is only evaluated when the check fails, so front() is reached only on a
  // non-empty listing.
  EXPECT_TRUE(listFolder(scratch_.path()).empty()) << listFolder(scratch_.path()).front();
}

// The same tmpfs filled to the last byte: the save fails while writing its temporary file.
class FullFileSystem : public SmallFileSystem {
protected:
  // When the base SetUp skipped, nothing is mounted and the filler would land in the plain scratch
  // folder, so it returns early.
  void SetUp() override {
    SmallFileSystem::SetUp();
    if (!mounted_) return;
    const int fd = open((scratch_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(4096, 'x');
    // Writes 4096-byte blocks until write returns 0 or -1; a short final write is fine, since the
    // loop only stops once no byte fits, leaving the tmpfs with no free space.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
  }
};

TEST_F(FullFileSystem, FailsWithNoSpaceAndLeavesNothing) {
  // A 1366x768 canvas is over 4 MB of BGRA, so its PNG cannot fit in zero free bytes; the listing
  // holding only "filler" shows the partly written temporary file was removed.
  const TestCanvas canvas(1366, 768);
  expectFailedWithPixelsBack(saveOne(canvas, scratch_.path()), canvas, "No space left on device");
  EXPECT_EQ(listFolder(scratch_.path()), std::vector<std::string>{"filler"});
}

// Four saves mix successes and failures: two go to a good folder, one into a plain file with a
// companion, and one states a height one row short of its 50x20 buffer, 200 bytes too many;
// results must come back in submission order, each with its own ticket.
TEST(SnapshotQueueOrder, EachSaveHasItsOwnResultInSubmissionOrder) {
  ScratchFolder scratch;
  writeFile(scratch / "blocked", "");
  const TestCanvas canvas(50, 20);
  const PixelsAtHand pixels(canvas);
  ofSnapshotQueue queue;
  const std::optional<ofSnapshotQueue::Ticket> tickets[] = {
      queue.save(pixels, scratch / "good", kPictureName, kWhen),
      queue.save(pixels, scratch / "blocked", kPictureName, kWhen, [] { return WrittenCompanion::holding("MThd"); }),
      queue.save(pixels, scratch / "good", kPictureName, kWhen + 1),
      queue.save(PixelsAtHand(canvas.width, canvas.height - 1, canvas.bgra), scratch / "good", kPictureName, kWhen)};
  queue.waitIdle();
  const std::vector<ofSnapshotResult> results = queue.takeFinished();
  ASSERT_EQ(results.size(), 4u);
  for (size_t i = 0; i < results.size(); ++i) {
    ASSERT_TRUE(tickets[i]);
    EXPECT_EQ(results[i].ticket, *tickets[i]) << "each result carries the ticket of its save";
  }
  EXPECT_TRUE(results[0].saved) << results[0].error;
  EXPECT_EQ(results[1].error, "Not a directory");
  ASSERT_NE(results[1].companion, nullptr) << "a failed save gives its companion back";
  ofByteBuffer companionBytes;
  results[1].companion->write(companionBytes);
  EXPECT_EQ(std::string(companionBytes.bytes.begin(), companionBytes.bytes.end()), "MThd");
  EXPECT_EQ(results[0].companion, nullptr) << "a saved one keeps nothing";
  EXPECT_TRUE(results[2].saved) << results[2].error;
  EXPECT_FALSE(results[3].saved) << "pixels that do not fill the stated size are refused";
  EXPECT_EQ(results[3].bgra.size(), canvas.bgra.size());
  // The third save is one second later than the first, so its name differs even though both land
  // in the same folder.
  EXPECT_NE(results[0].path, results[2].path);
  EXPECT_TRUE(queue.takeFinished().empty()) << "results are handed out once";
}

// Leaving the block destroys the queue while three 1920x1080 saves may still be running; the
// destructor must finish them all, so three complete, decodable files exist once it returns.
TEST(SnapshotQueueShutdown, DestructorFinishesEverySaveInFlight) {
  ScratchFolder scratch;
  const TestCanvas canvas(1920, 1080);
  {
    ofSnapshotQueue queue;
    for (int i = 0; i < 3; ++i) queue.save(PixelsAtHand(canvas), scratch.path(), kPictureName, kWhen);
  }
  const std::vector<std::string> names = listFolder(scratch.path());
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    const DecodedPng png = decodePng(scratch / name);
    EXPECT_TRUE(png.ok) << name << ": " << png.error;
  }
}

}  // namespace
