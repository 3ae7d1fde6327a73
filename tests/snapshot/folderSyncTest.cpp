// A save is reported only once its names are on the disk: the folder is synced after the final
// link, and a sync that fails fails the save, which then leaves nothing behind. No file system
// here can be made to fail a folder's fsync, so this binary stands in for fsync(2) itself: it
// fails for folders while asked to and is the system's own call otherwise.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "ofFileSaving.h"
#include "snapshotFixtures.h"

namespace {

std::atomic<bool> failFolderSync{false};
std::atomic<int> folderSyncs{0};

}  // namespace

extern "C" int fsync(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ++folderSyncs;
    if (failFolderSync) {
      errno = EIO;
      return -1;
    }
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

std::vector<unsigned char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class FolderSync : public testing::Test {
protected:
  void TearDown() override { failFolderSync = false; }
  ScratchFolder scratch_;
};

TEST_F(FolderSync, ASaveSyncsItsFolderBeforeItIsReported) {
  folderSyncs = 0;
  const ofFileSaveResult result = ofSaveFilesNoReplace(
      scratch_.path(), "IMG", {{".png", ofContentOf(bytes("png"))}, {".mid", ofContentOf(bytes("mid"))}});
  ASSERT_TRUE(result.saved) << result.error;
  EXPECT_EQ(folderSyncs.load(), 1);
  EXPECT_EQ(listFolder(scratch_.path()), (std::vector<std::string>{"IMG.mid", "IMG.png"}));
}

TEST_F(FolderSync, AFailingFolderSyncFailsTheSaveAndLeavesNoFile) {
  writeFile(scratch_ / "IMG.png", "older");
  failFolderSync = true;
  const std::vector<unsigned char> png = bytes("png");
  const std::vector<unsigned char> mid = bytes("mid");
  const ofFileSaveResult result =
      ofSaveFilesNoReplace(scratch_.path(), "IMG", {{".png", ofContentOf(png)}, {".mid", ofContentOf(mid)}});
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.error, "Input/output error");
  EXPECT_TRUE(result.path.empty());
  EXPECT_EQ(listFolder(scratch_.path()), std::vector<std::string>{"IMG.png"});
  EXPECT_EQ(readFile(scratch_ / "IMG.png"), "older");
}

}  // namespace
