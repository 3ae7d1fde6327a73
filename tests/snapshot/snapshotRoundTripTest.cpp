// A saved snapshot read back with libpng holds exactly the canvas: 8-bit RGB, upright, the
// canvas's size, transparent white turned white, strokes black, channels in order.
#include <gtest/gtest.h>

#include <sstream>

#include "ofPngEncoder.h"
#include "ofSnapshotQueue.h"
#include "pixelSources.h"

namespace {

struct CanvasSize {
  int width;
  int height;
};

class SnapshotRoundTrip : public testing::TestWithParam<CanvasSize> {};

TEST_P(SnapshotRoundTrip, FileHoldsEveryPixelOfTheCanvas) {
  const CanvasSize size = GetParam();
  const TestCanvas canvas(size.width, size.height);
  ScratchFolder folder;
  ofSnapshotQueue queue;
  queue.save(PixelsAtHand(canvas), folder.path(), kPictureName, 1700000000);
  queue.waitIdle();
  const std::vector<ofSnapshotResult> results = queue.takeFinished();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].saved) << results[0].error;
  EXPECT_TRUE(results[0].bgra.empty()) << "a saved picture keeps no pixels";

  const DecodedPng png = decodePng(results[0].path);
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.width, static_cast<unsigned>(size.width));
  EXPECT_EQ(png.height, static_cast<unsigned>(size.height));
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, 2) << "colour type 2 is RGB without alpha";

  int mismatches = 0;
  std::ostringstream first;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const Rgb want = canvas.expected(x, y), got = png.at(x, y);
      if (want == got) continue;
      if (mismatches++ == 0) {
        first << "first at (" << x << ", " << y << "): got " << int(got.r) << "," << int(got.g) << "," << int(got.b)
              << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b);
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << first.str();
}

INSTANTIATE_TEST_SUITE_P(CanvasSizes, SnapshotRoundTrip,
                         testing::Values(CanvasSize{1920, 1080}, CanvasSize{1366, 768}, CanvasSize{7, 5}),
                         [](const testing::TestParamInfo<CanvasSize>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// libpng refuses rows over a million pixels by default; its error has to come back as a
// result through the encoder's longjmp, not end the program.
TEST(PngEncoder, LibpngErrorBecomesTheResult) {
  const int width = 1000001;
  const std::vector<unsigned char> row(static_cast<size_t>(width) * 4, 255);
  const ofPngEncoding encoding = ofEncodePng(row.data(), width, 1);
  EXPECT_FALSE(encoding.ok);
  EXPECT_TRUE(encoding.png.empty());
  EXPECT_EQ(encoding.error, "Invalid IHDR data");
}

}  // namespace
