// Frames that change little are redrawn and copied to the window only where they change, and
// frames that change nothing are not presented at all. Whatever reached the screen that way
// must be the picture a whole frame makes: the saved canvas over the background, pixel for
// pixel, also after another window covered part of it and went away.
#include <filesystem>
#include <string>
#include <thread>

#include "MidicanvasTest.h"

namespace {

// A pixel of the screen while the button is held: the canvas's ink, else the pale red background.
Rgb heldScreenPixel(const Picture& canvas, int x, int y) { return canvas.at(x, y) == kBlack ? kBlack : kPaleRed; }

int pixelsDiffering(const Picture& a, const Picture& b) {
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differing += a.at(x, y) != b.at(x, y);
  return differing;
}

}  // namespace

using FrameTest = MidicanvasTest;

TEST_F(FrameTest, FramesPresentedInPartsShowTheWholePictureAlsoOnceAnotherWindowUncoversThem) {
  ASSERT_NO_FATAL_FAILURE(launch());
  // Dots first: each press and release changes the background and presents a whole frame, so
  // the program has measured its swaps before the stroke.
  for (int i = 0; i < 6; ++i) {
    press(100 + 40 * i, 650);
    release();
  }
  ASSERT_TRUE(waitForScreen("the dots", [](const Picture& p) { return p.at(300, 650) == kBlack; }));
  keys({"2"});
  ASSERT_TRUE(waitForStatus("> STROKE WIDTH : 6"));
  press(200, 200);
  for (int i = 1; i <= 24; ++i) moveTo(200 + i * 40, i % 2 ? 450 : 200);
  const auto held = waitForScreen("the stroke's last segment, the status line gone", [](const Picture& p) {
    return p.at(1160, 200) == kBlack && statusLineEmpty(p);
  });
  ASSERT_TRUE(held);

  // xlogo maps over part of the stroke; when it goes, the program's window must show that part
  // again, though the frames since changed nothing.
  {
    ChildOptions logo;
    logo.argv = {"xlogo", "-geometry", "400x300+300+150", "-bg", "blue"};
    logo.setVariables = {{"DISPLAY", displayName()}};
    ChildProcess covering(logo);
    // Screenshots are not taken meanwhile: with xlogo's window up, xwd dumps the screen in a
    // format of xlogo's visual.
    xdotool({"search", "--sync", "--onlyvisible", "--class", "xlogo"});
    std::this_thread::sleep_for(300ms);
    covering.kill();
  }
  const auto uncovered = waitForScreen("the stroke again where the other window was",
                                       [&](const Picture& p) { return pixelsDiffering(p, *held) == 0; });
  EXPECT_TRUE(uncovered);

  keys({"Return"});
  release();
  ASSERT_TRUE(waitForStatus("> IMAGE SAVED"));
  std::string saved;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
    if (entry.path().extension() == ".png") saved = entry.path().string();
  }
  ASSERT_FALSE(saved.empty()) << "no picture in " << dataFolder();
  const Picture canvas = readPng(saved).picture;
  ASSERT_EQ(canvas.width, held->width);
  int differing = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) differing += held->at(x, y) != heldScreenPixel(canvas, x, y);
  EXPECT_EQ(differing, 0) << "pixels where the screen showed other than the saved canvas over the background";
}
