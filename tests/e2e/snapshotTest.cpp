// Return in the real program saves what the screen shows, strokes without the status line, as
// a PNG picture in the data folder beside the executable (in the user's pictures folder when
// installed) named by the local time, and says where on the console. How the app clears,
// numbers, refuses and puts back strokes is the app's tests' (tests/app/snapshotTest.cpp).
#include <gmock/gmock.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "MidicanvasTest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStrokeY = 400;
constexpr int kStrokeLeft = 300;
constexpr int kStrokeRight = 700;

struct SavedName {
  std::string stem;  // "IMG YYYY-MM-DD HH-MM-SS"
  int number;        // 1 without a suffix, else the " N" before ".png"
  std::string path;
};

// The pictures in the folder, oldest name first. A take (.mid) must stand beside its picture;
// a file of any other name fails the test.
std::vector<SavedName> savedPictures(const std::string& folder) {
  static const std::regex kName(R"((IMG \d{4}-\d\d-\d\d \d\d-\d\d-\d\d)(?: (\d+))?\.(png|mid))");
  std::vector<SavedName> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    std::smatch m;
    if (!std::regex_match(name, m, kName)) {
      ADD_FAILURE() << "unexpected file in the data folder: \"" << name << "\"";
      continue;
    }
    if (m[3] == "mid") {
      fs::path picture = entry.path();
      EXPECT_TRUE(fs::exists(picture.replace_extension(".png"))) << "a take without its picture: " << name;
      continue;
    }
    names.push_back({m[1], m[2].matched ? std::stoi(m[2]) : 1, entry.path().string()});
  }
  std::sort(names.begin(), names.end(),
            [](const SavedName& a, const SavedName& b) { return std::tie(a.stem, a.number) < std::tie(b.stem, b.number); });
  return names;
}

std::string stemAt(std::time_t when) {
  char text[64];
  std::tm local{};
  localtime_r(&when, &local);
  std::strftime(text, sizeof text, "IMG %Y-%m-%d %H-%M-%S", &local);
  return text;
}

}  // namespace

class SnapshotTest : public MidicanvasTest {
protected:
  // A horizontal stroke of the start pen, finished; returns the screen that shows it.
  Picture drawStroke() {
    press(kStrokeLeft, kStrokeY);
    moveTo(kStrokeRight, kStrokeY);
    release();
    auto shot = waitForScreen("the stroke on a white background", [](const Picture& p) {
      return p.at(kStrokeRight - 1, kStrokeY) == kBlack && p.at(p.width - 1, p.height - 1) == kWhite;
    });
    return shot ? *shot : Picture{};
  }
};

TEST_F(SnapshotTest, ReturnSavesWhatTheScreenShowsBesideTheExecutable) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const Picture drawn = drawStroke();
  ASSERT_GT(drawn.width, 0);
  const std::time_t before = std::time(nullptr);
  keys({"Return"});
  ASSERT_TRUE(waitForStatus("> IMAGE SAVED"));
  const std::time_t after = std::time(nullptr);

  const std::vector<SavedName> names = savedPictures(dataFolder());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].number, 1);
  EXPECT_GE(names[0].stem, stemAt(before));
  EXPECT_LE(names[0].stem, stemAt(after));

  const PngFile png = readPng(names[0].path);
  ASSERT_EQ(png.picture.width, width());
  ASSERT_EQ(png.picture.height, height());
  // The picture is the strokes alone: the screen's pixels, without the status line.
  const Area status = statusLineArea("> STARTING");
  int differing = 0;
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      const Rgb expected = status.contains(x, y) ? kWhite : drawn.at(x, y);
      differing += png.picture.at(x, y) != expected;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the picture that differ from the drawing on screen";
  EXPECT_EQ(png.picture.verticalRun(kBlack, 500, kStrokeY), 3);
}

// Installed, it keeps the pictures where the user keeps theirs, and says where on the console.
TEST_F(SnapshotTest, InstalledByItsUserItSavesIntoThePicturesFolder) {
  fs::create_directories(homeFolder() + "/.config");
  std::ofstream(homeFolder() + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  Launch installed;
  installed.installedByUser = true;
  ASSERT_NO_FATAL_FAILURE(launch(installed));
  ASSERT_GT(drawStroke().width, 0);
  keys({"Return"});
  ASSERT_TRUE(waitForStatus("> IMAGE SAVED"));
  const std::vector<SavedName> names = savedPictures(homeFolder() + "/Bilder/midicanvas");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(readPng(names[0].path).picture.verticalRun(kBlack, 500, kStrokeY), 3);
  const std::string take = names[0].path.substr(0, names[0].path.size() - 4) + ".mid";
  EXPECT_TRUE(fs::exists(take));
  EXPECT_TRUE(waitForOutputLine("[notice ] saved \"" + names[0].path + "\" and \"" + take + "\""));
  EXPECT_FALSE(fs::exists(homeFolder() + "/.local/bin/data")) << "nothing beside the installed executable";
}
