// The data folder is found beside the executable, whatever the working directory is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ofSnapshotQueue.h"
#include "ofUtils.h"
#include "pixelSources.h"

namespace {

// Runs the test from a scratch folder and comes back afterwards.
class ElsewhereWorkingDirectory : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(chdir(elsewhere_.path().c_str()), 0);
    ASSERT_EQ(std::filesystem::current_path(), elsewhere_.path());
  }
  void TearDown() override { std::filesystem::current_path(home_); }

  const std::filesystem::path home_ = std::filesystem::current_path();
  ScratchFolder elsewhere_;
  // CMake puts the test binaries here; the code under test has to find it from the executable.
  const std::string binaryFolder_ = std::filesystem::canonical(TEST_BINARY_FOLDER).string();
};

TEST_F(ElsewhereWorkingDirectory, DataPathIsBesideTheExecutable) {
  EXPECT_EQ(ofGetExecutableFolder(), binaryFolder_);
  EXPECT_EQ(ofToDataPath(""), binaryFolder_ + "/data/");
  EXPECT_EQ(ofToDataPath("picture.png"), binaryFolder_ + "/data/picture.png");
}

TEST_F(ElsewhereWorkingDirectory, SnapshotLandsInTheDataFolderNotTheWorkingDirectory) {
  const std::string folder = ofToDataPath("snapshot-test-" + std::to_string(getpid()) + "/");
  const TestCanvas canvas(32, 16);
  {
    ofSnapshotQueue queue;
    queue.save(PixelsAtHand(canvas), folder, kPictureName, 1700000000);
    queue.waitIdle();
    const std::vector<ofSnapshotResult> results = queue.takeFinished();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].saved) << results[0].error;
    EXPECT_EQ(results[0].path.rfind(binaryFolder_ + "/data/", 0), 0u) << results[0].path;
  }
  EXPECT_EQ(listFolder(folder).size(), 1u);
  EXPECT_TRUE(listFolder(elsewhere_.path()).empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
