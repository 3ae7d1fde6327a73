// Return saves the canvas as a PNG beside the executable, without stalling the frames, losing
// strokes, or replacing a file. The saving part alone is in pictureSavingTest.cpp.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CapturedLog.h"
#include "appFixture.h"
#include "ofUtils.h"
#include "ofRecorder.h"
#include "snapshotFixtures.h"

namespace {

namespace fs = std::filesystem;

// The pictures in a folder; each take saved with one (.mid) must have its picture's name.
std::vector<std::string> pictures(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : listFolder(folder)) {
    const std::string stem = name.substr(0, name.size() - 4);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mid") == 0) {
      EXPECT_TRUE(fs::exists(folder + stem + ".png")) << "a take without its picture: " << name;
    } else {
      found.push_back(name);
    }
  }
  return found;
}

class Snapshot : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    folder = ofToDataPath("");
    fs::remove_all(folder);
  }
  void TearDown() override {
    AppTest::TearDown();
    fs::remove_all(folder);
  }

  // Waits until every save has its result, then runs the frame that reports them: true when
  // the status line then shows a text starting with `prefix`.
  bool statusOnceSaved(const std::string& prefix) {
    app->getPictureSaving().waitIdle();
    app->update();
    return statusShown().rfind(prefix, 0) == 0;
  }

  void drawStrokes() {
    app->keyPressed('3');
    app->mousePressed(40, 30, 0);
    app->mouseDragged(700, 500, 0);
    app->mouseDragged(1300, 60, 0);
    app->mouseReleased(1300, 60, 0);
    app->mousePressed(ofGetWidth() - 1, ofGetHeight() - 1, 0);
    app->mouseReleased(0, 0, 0);
  }

  std::string folder;
};

TEST_F(Snapshot, WritesTheCanvasAsAnUprightRgbPictureAndClearsIt) {
  drawStrokes();
  const PixelGrid drawn = canvasPixels();
  ASSERT_GT(drawn.countInk(), 1000);
  app->keyPressed(OF_KEY_F3);
  app->keyPressed(OF_KEY_RETURN);
  EXPECT_EQ(app->getSelectMode(), SelectMode::None);
  EXPECT_EQ(canvasPixels().countInk(), 0) << "cleared at once";
  ASSERT_TRUE(statusOnceSaved("> IMAGE SAVED")) << app->getStatusLine().text();
  EXPECT_EQ(app->getStatusLine().text(), "> IMAGE SAVED");

  const auto files = pictures(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size(), 27u) << files[0];
  EXPECT_TRUE(fs::exists(folder + files[0].substr(0, 23) + ".mid")) << "the strokes played, so a take comes with them";
  EXPECT_EQ(files[0].rfind("IMG ", 0), 0u);
  const DecodedPng png = decodePng(folder + files[0]);
  ASSERT_TRUE(png.ok) << png.error;
  ASSERT_EQ(png.width, static_cast<unsigned>(drawn.width()));
  ASSERT_EQ(png.height, static_cast<unsigned>(drawn.height()));
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, 2) << "RGB";
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const Rgb expected = drawn.isInk(x, y) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
      ASSERT_EQ(png.at(x, y), expected) << x << "," << y;
    }
  }
}

// The names hold spaces: each path is quoted whole. A save with nothing played has no take.
TEST_F(Snapshot, EachSaveLogsOneLineWithTheFullPathsOfItsFiles) {
  captureStdout();
  app->mousePressed(100, 100, 0);
  app->mouseReleased(0, 0, 0);
  app->keyPressed(OF_KEY_RETURN);
  ASSERT_TRUE(statusOnceSaved("> IMAGE SAVED"));
  app->keyPressed(OF_KEY_RETURN);
  ASSERT_TRUE(statusOnceSaved("> IMAGE SAVED"));
  std::istringstream console(capturedStdout());
  std::vector<std::string> saved;
  for (std::string line; std::getline(console, line);) {
    if (line.rfind("[notice ] saved ", 0) == 0) saved.push_back(line);
  }
  // The second picture's name may sort first (" 2.png"): which one is which, its take says.
  std::vector<std::string> expected;
  for (const std::string& file : pictures(folder)) {
    const std::string stem = folder + file.substr(0, file.size() - 4);
    expected.push_back(fs::exists(stem + ".mid") ? "[notice ] saved \"" + stem + ".png\" and \"" + stem + ".mid\""
                                                 : "[notice ] saved \"" + stem + ".png\"");
  }
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_TRUE(expected[0].find(".mid") == std::string::npos || expected[1].find(".mid") == std::string::npos);
  std::sort(expected.begin(), expected.end());
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(folder.front(), '/') << "a full path";
}

TEST_F(Snapshot, SavesInTheSameSecondEachGetAFileOfTheirOwn) {
  for (int i = 0; i < 3; ++i) {
    app->mousePressed(100 + 50 * i, 100, 0);
    app->mouseReleased(0, 0, 0);
    app->keyPressed(OF_KEY_RETURN);
  }
  ASSERT_TRUE(statusOnceSaved("> IMAGE SAVED"));
  EXPECT_EQ(pictures(folder).size(), 3u);
}

TEST_F(Snapshot, AFailedSaveSaysWhyAndPutsTheStrokesBackUnderNewOnes) {
  fs::remove_all(folder);
  writeFile(folder.substr(0, folder.size() - 1), "in the way");
  drawStrokes();
  const PixelGrid before = canvasPixels();
  app->keyPressed(OF_KEY_RETURN);
  app->mousePressed(600, 700, 0);  // drawn while the save is in flight
  app->mouseReleased(0, 0, 0);
  ASSERT_TRUE(statusOnceSaved("> IMAGE NOT SAVED : "));
  EXPECT_EQ(app->getStatusLine().text(), "> IMAGE NOT SAVED : Not a directory");
  const PixelGrid after = canvasPixels();
  EXPECT_TRUE(after.isInk(600, 700)) << "the stroke drawn since is kept";
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      const bool newDot = x >= 596 && x < 604 && y >= 696 && y < 704;
      if (!newDot) {
        ASSERT_EQ(after.isInk(x, y), before.isInk(x, y)) << x << "," << y;
      }
    }
  }
  fs::remove(folder.substr(0, folder.size() - 1));
}

// The saves in flight are bounded (pictureSavingTest.cpp): a renderer held up keeps their
// pixels from coming, so Returns fill the bound. The one past it keeps the canvas and the take
// for the next.
TEST_F(Snapshot, AReturnPastTheBoundOfSavesInFlightKeepsTheCanvasAndTheTake) {
  ofStallRenderer(1500);
  ofFlushDrawing();
  int taken = 0;
  for (; taken < 100; ++taken) {
    app->keyPressed(OF_KEY_RETURN);
    if (statusShown() == PictureSaving::kTooManySaves) break;
  }
  ASSERT_EQ(statusShown(), PictureSaving::kTooManySaves) << "after " << taken << " saves";
  drawStrokes();
  app->keyPressed(OF_KEY_F3);
  app->keyPressed(OF_KEY_RETURN);
  EXPECT_EQ(statusShown(), "> IMAGE NOT SAVED : TOO MANY SAVES IN PROGRESS");
  EXPECT_EQ(app->getSelectMode(), SelectMode::None);
  const PixelGrid drawn = canvasPixels();
  EXPECT_GT(drawn.countInk(), 1000) << "nothing cleared";

  ASSERT_TRUE(statusOnceSaved("> IMAGE SAVED")) << statusShown();
  EXPECT_EQ(pictures(folder).size(), static_cast<size_t>(taken)) << "the saves taken, each of the empty canvas";
  fs::remove_all(folder);
  app->keyPressed(OF_KEY_RETURN);
  ASSERT_TRUE(statusOnceSaved("> IMAGE SAVED")) << statusShown();
  const auto files = pictures(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(fs::exists(folder + files[0].substr(0, 23) + ".mid")) << "the take was kept for this save";
  const DecodedPng png = decodePng(folder + files[0]);
  ASSERT_TRUE(png.ok) << png.error;
  int ink = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) ink += png.at(x, y) == Rgb{0, 0, 0} ? 1 : 0;
  }
  EXPECT_EQ(ink, drawn.countInk()) << "the strokes drawn before the refused Return are in the picture";
}

TEST_F(Snapshot, EndingTheProgramWaitsForSavesInFlight) {
  drawStrokes();
  app->keyPressed(OF_KEY_RETURN);
  app->keyPressed(OF_KEY_RETURN);
  endApp();
  const auto files = pictures(folder);
  ASSERT_EQ(files.size(), 2u);
  for (const auto& f : files) EXPECT_TRUE(decodePng(folder + f).ok) << f;
}

}  // namespace
