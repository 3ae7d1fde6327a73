// What a frame changes on the window, told from its commands: the app's own frame (a clear, the
// canvas drawn over the window, the status text) played as it comes from the recorder.
#include <gtest/gtest.h>

#include <string>

#include "ofBitmapFont.h"
#include "ofFrameDamage.h"

namespace {

// The window and the canvas share this size, so a Whole plan for an unresized frame is expected to
// cover {0, 0, kWidth, kHeight}.
constexpr int kWidth = 200;
constexpr int kHeight = 120;
// Id of the one render target that SetUp creates; onCanvas draws into it and Frame draws it onto
// the window, whose draw states carry 0 in the same place.
constexpr unsigned int kCanvas = 1;

// Defaults to the test window's size, but Frame passes its own width and height so that a resized
// frame's commands carry the new size.
ofDrawState onWindow(ofColor color = {}, int width = kWidth, int height = kHeight) {
  return ofDrawState{0, ofView{width, height, false}, color, 1};
}

// Every canvas stroke in these tests uses this state, so strokes differ only in their coordinates.
ofDrawState onCanvas() { return ofDrawState{kCanvas, ofView{kWidth, kHeight, true}, ofColor{0, 0, 0, 255}, 3}; }

// Two Frames with equal fields build equal command lists, which is what lets a repeated plan come
// out Unchanged.
struct Frame {
  ofColor background{255, 255, 255, 255};
  std::string status;
  float canvasX = 0, canvasY = 0;
  int width = kWidth, height = kHeight;

  // Commands go in a fixed order: a grey clear, a clear in the background colour, the canvas at
  // (canvasX, canvasY), and then the status text; the tests vary only the background, the canvas
  // position, the size and the text.
  ofCommandList commands() const {
    ofCommandList list;
    list.push_back(ofCommand::Clear{onWindow({}, width, height), ofColor{60, 60, 60, 255}});
    list.push_back(ofCommand::Clear{onWindow({}, width, height), background});
    list.push_back(ofCommand::DrawTarget{onWindow({}, width, height), kCanvas, canvasX, canvasY});
    // An empty status adds no Text command, so going from "> OK" back to "" has to damage the box
    // where the text was.
    if (!status.empty()) {
      list.push_back(ofCommand::Text{onWindow({0, 0, 0, 255}, width, height), ofLayoutBitmapString(status, 20, 20), 0});
    }
    return list;
  }
};

// Builds a one-stroke list for noteBetweenFrames, standing for drawing done on the canvas between
// two frames.
ofCommandList line(float x1, float y1, float x2, float y2) {
  ofCommandList list;
  list.push_back(ofCommand::Line{onCanvas(), x1, y1, x2, y2});
  return list;
}

// A damage tracker that has presented the canvas on a white window once.
class FrameDamage : public testing::Test {
protected:
  // Until the canvas has been shown once there is nothing to compare with, so the first plan has
  // to be Whole; after it, every test starts from Frame{} as the frame on screen.
  void SetUp() override {
    ofCommandList create;
    create.push_back(ofCommand::CreateTarget{kCanvas, kWidth, kHeight});
    create.push_back(ofCommand::Clear{onCanvas(), ofColor{255, 255, 255, 0}});
    damage.noteBetweenFrames(create);
    // ASSERT ends the test here if this first plan is not Whole, so no test runs from a wrong
    // start.
    ASSERT_EQ(plan(Frame{}).kind, ofFramePlan::Whole);
  }

  // Each call plans a frame and also takes that frame as the one now shown, which is why a second
  // equal call comes out Unchanged.
  ofFramePlan plan(const Frame& frame) { return damage.planFrame(frame.commands()); }

  ofFrameDamage damage;
};

// Passes when the region contains inside and is at most 6 pixels wider on each side; a Whole plan
// fails the first assertion.
void expectRegionAround(const ofFramePlan& plan, ofPixelRect inside) {
  ASSERT_EQ(plan.kind, ofFramePlan::Region);
  const ofPixelRect& r = plan.region;
  EXPECT_LE(r.left, inside.left);
  EXPECT_LE(r.top, inside.top);
  EXPECT_GE(r.right, inside.right);
  EXPECT_GE(r.bottom, inside.bottom);
  // Within a few pixels of it.
  EXPECT_GE(r.left, inside.left - 6);
  EXPECT_GE(r.top, inside.top - 6);
  EXPECT_LE(r.right, inside.right + 6);
  EXPECT_LE(r.bottom, inside.bottom + 6);
}

// The second call shows that an Unchanged plan still leaves Frame{} as the frame on screen.
TEST_F(FrameDamage, AFrameEqualToTheOneShownChangesNothing) {
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Unchanged);
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Unchanged);
}

// Both directions count: tinting the window and then going back to white each give the whole
// window, with a region equal to its size.
TEST_F(FrameDamage, TheBackgroundChangingAtAPressOrAReleaseChangesTheWholeWindow) {
  Frame pale;
  pale.background = ofColor{255, 200, 200, 255};
  const ofFramePlan pressed = plan(pale);
  EXPECT_EQ(pressed.kind, ofFramePlan::Whole);
  EXPECT_EQ(pressed.region, (ofPixelRect{0, 0, kWidth, kHeight}));
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Whole);
}

TEST_F(FrameDamage, TheStatusTextChangesItsOwnBoxWhenItAppearsAndWhenItGoes) {
  // "> OK" is four cells of 8 x 14 from (20, 9).
  const ofPixelRect box{20, 9, 52, 23};
  Frame shown;
  shown.status = "> OK";
  expectRegionAround(plan(shown), box);
  // The same text again damages nothing; removing it damages the same box that showing it did.
  EXPECT_EQ(plan(shown).kind, ofFramePlan::Unchanged);
  expectRegionAround(plan(Frame{}), box);
}

TEST_F(FrameDamage, AStrokeOnTheCanvasChangesTheWindowWhereTheCanvasShowsIt) {
  damage.noteBetweenFrames(line(40, 30, 90, 50));
  // With the canvas at (0, 0), the stroke's bounds 40..90 by 30..50 grow by one pixel on each
  // side.
  expectRegionAround(plan(Frame{}), {39, 29, 91, 51});
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Unchanged);

  // The canvas drawn elsewhere moves the damage with it (and changes both places first).
  Frame moved;
  moved.canvasX = 10.5f;
  moved.canvasY = 20;
  // Moving the canvas damages both its old place and its new one, so this plan is not Unchanged.
  EXPECT_NE(plan(moved).kind, ofFramePlan::Unchanged);
  damage.noteBetweenFrames(line(40, 30, 90, 50));
  // The stroke is offset by (10.5, 20): x from 40 + 10.5 = 50.5 to 90 + 10.5 = 100.5 and y from 50
  // to 70, which gives {50, 49, 101, 71}.
  expectRegionAround(plan(moved), {50, 49, 101, 71});
}

TEST_F(FrameDamage, AStrokeDrawnAfterTheCanvasInAFrameShowsInTheNextFrame) {
  ofCommandList frame = Frame{}.commands();
  frame.push_back(ofCommand::Line{onCanvas(), 100, 60, 120, 60});
  // The stroke comes after DrawTarget, so this frame's picture of the canvas is still the old one
  // and nothing changes yet.
  EXPECT_EQ(damage.planFrame(frame).kind, ofFramePlan::Unchanged);
  expectRegionAround(plan(Frame{}), {99, 59, 121, 61});
}

TEST_F(FrameDamage, StrokesOnTwoFramesApartAddUpUntilTheCanvasIsShown) {
  damage.noteBetweenFrames(line(10, 10, 20, 10));
  damage.noteBetweenFrames(line(150, 100, 160, 100));
  // Damage from both calls is kept and joined into one box, from (9, 9) to (161, 101).
  expectRegionAround(plan(Frame{}), {9, 9, 161, 101});
}

TEST_F(FrameDamage, ClearingTheCanvasChangesTheWholeWindow) {
  ofCommandList clear;
  clear.push_back(ofCommand::Clear{onCanvas(), ofColor{255, 255, 255, 0}});
  damage.noteBetweenFrames(clear);
  // A clear touches the whole canvas, and at (0, 0) the canvas covers the whole window.
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Whole);
}

TEST_F(FrameDamage, DrawingOnTheWindowBetweenFramesChangesTheWholeWindow) {
  ofCommandList dot;
  dot.push_back(ofCommand::Circle{onWindow(), true, 50, 50, 3});
  damage.noteBetweenFrames(dot);
  // Drawing on the window itself outside a frame cannot be placed, so the next frame is presented
  // whole.
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Whole);
}

TEST_F(FrameDamage, AWindowThatLostItsPictureOrChangedItsSizeIsPresentedWhole) {
  // After forgetScreen the next frame is Whole even though it equals the last one; the frame after
  // that is Unchanged again.
  damage.forgetScreen();
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Whole);
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Unchanged);
  Frame larger;
  larger.width = 400;
  larger.height = 300;
  const ofFramePlan resized = plan(larger);
  EXPECT_EQ(resized.kind, ofFramePlan::Whole);
  EXPECT_EQ(resized.region, (ofPixelRect{0, 0, 400, 300}));
}

TEST_F(FrameDamage, ReadingTheCanvasBackChangesNothing) {
  ofCommandList read;
  // A ReadBack only reads the canvas, so noting it leaves no damage.
  read.push_back(ofCommand::ReadBack{kCanvas, {}, ofPixelsDelivery{}});
  damage.noteBetweenFrames(read);
  EXPECT_EQ(plan(Frame{}).kind, ofFramePlan::Unchanged);
}

}  // namespace
