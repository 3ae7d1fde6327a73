// Recorded drawing replays to the same pixels as drawing each call at once, whatever is
// recorded around it: read-backs see exactly what was drawn before them, the clear after a
// read-back never overtakes it, pixels drawn back land in their place in the order, and the
// style saved around a render target comes back after it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "glEnvironment.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofRecorder.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using Bgra = std::vector<unsigned char>;

// Two targets standing in for the canvas and the window, and what read-backs delivered.
struct Scene {
  Scene() {
    for (ofFbo* target : {&canvas, &screen}) {
      target->allocate(kWidth, kHeight);
      target->begin();
      ofClear(255, 255, 255, 0);
      target->end();
    }
  }

  void stroke(float x1, float y1, float x2, float y2) {
    canvas.begin();
    ofSetColor(0, 0, 0, 255);
    ofSetLineWidth(3);
    ofDrawLine(x1, y1, x2, y2);
    ofDrawCircle(x1, y1, 2);
    canvas.end();
  }
  void readBack() {
    auto slot = std::make_shared<Bgra>();
    captures.push_back(slot);
    canvas.readPixelsBGRA({}, [slot](Bgra pixels) { *slot = std::move(pixels); });
  }
  void clearCanvas() {
    canvas.begin();
    ofClear(255, 255, 255, 0);
    canvas.end();
  }
  // As the app puts back the strokes of a save that failed: once the pixels have arrived.
  void drawBackFirstCapture() {
    ofFinishDrawing();
    canvas.drawPixelsBGRA(*captures.front());
  }

  ofFbo canvas;
  ofFbo screen;
  std::vector<std::shared_ptr<Bgra>> captures;
};

struct Outcome {
  std::vector<Bgra> captures;
  Bgra canvas;
  Bgra screen;
};

bool isInk(const Bgra& bgra, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
  return bgra[i] == 0 && bgra[i + 1] == 0 && bgra[i + 2] == 0 && bgra[i + 3] == 255;
}

std::vector<unsigned char> pixelAt(const Bgra& bgra, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
  return {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]};
}

using Step = std::function<void(Scene&)>;

struct Sequence {
  const char* name;
  std::vector<Step> steps;
  // What a reader can check by hand in the outcome.
  std::function<void(const Outcome&)> check;
};

// With `eachAtOnce` every step is replayed before the next is recorded, as immediate drawing
// would; otherwise the whole sequence is recorded first and replayed in one go.
Outcome play(const Sequence& sequence, bool eachAtOnce) {
  Scene scene;
  ofFinishDrawing();
  for (const Step& step : sequence.steps) {
    step(scene);
    if (eachAtOnce) ofFinishDrawing();
  }
  Outcome outcome;
  outcome.canvas = scene.canvas.readPixelsBGRAAndWait();
  outcome.screen = scene.screen.readPixelsBGRAAndWait();
  for (const auto& capture : scene.captures) outcome.captures.push_back(*capture);
  return outcome;
}

class ReplayOrder : public testing::TestWithParam<Sequence> {
protected:
  void SetUp() override { ensureTestWindow(); }
};

TEST_P(ReplayOrder, GivesThePixelsOfDrawingEachCallAtOnce) {
  const Outcome direct = play(GetParam(), true);
  const Outcome recorded = play(GetParam(), false);
  ASSERT_EQ(recorded.captures.size(), direct.captures.size());
  for (size_t i = 0; i < direct.captures.size(); ++i) {
    ASSERT_EQ(recorded.captures[i].size(), static_cast<size_t>(kWidth * kHeight * 4)) << "read-back " << i;
    EXPECT_TRUE(recorded.captures[i] == direct.captures[i]) << "read-back " << i;
  }
  EXPECT_TRUE(recorded.canvas == direct.canvas) << "canvas";
  EXPECT_TRUE(recorded.screen == direct.screen) << "screen";
  GetParam().check(recorded);
}

const Sequence kSequences[] = {
    {"StrokesThenReadBackThenClear",
     {[](Scene& s) { s.stroke(5, 10, 40, 10); }, [](Scene& s) { s.readBack(); }, [](Scene& s) { s.clearCanvas(); },
      [](Scene& s) { s.stroke(5, 30, 40, 30); }},
     [](const Outcome& o) {
       EXPECT_TRUE(isInk(o.captures[0], 20, 10)) << "the stroke before the read-back is in it";
       EXPECT_FALSE(isInk(o.captures[0], 20, 30)) << "the stroke after it is not";
       EXPECT_FALSE(isInk(o.canvas, 20, 10)) << "the clear ran after the read-back";
       EXPECT_TRUE(isInk(o.canvas, 20, 30));
     }},
    {"FailedSaveDrawnBackInItsPlace",
     {[](Scene& s) { s.stroke(5, 10, 40, 10); }, [](Scene& s) { s.readBack(); }, [](Scene& s) { s.clearCanvas(); },
      [](Scene& s) { s.stroke(5, 30, 40, 30); }, [](Scene& s) { s.drawBackFirstCapture(); },
      [](Scene& s) { s.stroke(50, 5, 50, 40); }},
     [](const Outcome& o) {
       EXPECT_TRUE(isInk(o.canvas, 20, 10)) << "the saved strokes are back";
       EXPECT_TRUE(isInk(o.canvas, 20, 30)) << "the stroke drawn while saving is kept";
       EXPECT_TRUE(isInk(o.canvas, 50, 20)) << "the stroke after the drawing back is there";
       EXPECT_EQ(pixelAt(o.canvas, 30, 20), (std::vector<unsigned char>{255, 255, 255, 0}));
     }},
    {"StyleInsideAndOutsideTheCanvas",
     {[](Scene&) {
        ofSetColor(255, 0, 0, 255);
        ofSetLineWidth(1);
      },
      [](Scene& s) { s.stroke(5, 10, 40, 10); },
      [](Scene& s) {
        s.screen.begin();
        ofClear(0, 0, 255, 255);
        s.screen.end();
      },
      [](Scene& s) {
        // The colour and line width set outside the canvas are current again after it.
        s.screen.begin();
        s.canvas.draw(0, 0);
        ofDrawLine(0, 40.5f, 64, 40.5f);
        ofDrawCircle(55, 25, 3);
        s.screen.end();
      },
      [](Scene& s) { s.stroke(5, 20, 40, 20); }},
     [](const Outcome& o) {
       EXPECT_EQ(pixelAt(o.screen, 20, 10), (std::vector<unsigned char>{0, 0, 0, 255})) << "strokes stay black";
       EXPECT_EQ(pixelAt(o.screen, 20, 30), (std::vector<unsigned char>{0, 0, 255, 255})) << "background";
       EXPECT_EQ(pixelAt(o.screen, 55, 25), (std::vector<unsigned char>{255, 0, 0, 255})) << "outer colour";
       EXPECT_EQ(pixelAt(o.screen, 20, 40), (std::vector<unsigned char>{255, 0, 0, 255})) << "outer line";
       EXPECT_EQ(pixelAt(o.screen, 20, 39), (std::vector<unsigned char>{0, 0, 255, 255})) << "one pixel wide";
       EXPECT_FALSE(pixelAt(o.screen, 20, 20) == (std::vector<unsigned char>{0, 0, 0, 255}))
           << "a stroke after the screen was drawn is not on it";
       EXPECT_TRUE(isInk(o.canvas, 20, 20));
     }},
};

INSTANTIATE_TEST_SUITE_P(Sequences, ReplayOrder, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
