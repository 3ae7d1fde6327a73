// The status line's clock: a text lasts a fixed number of frames, and its end ends the
// keyboard's selection mode. What a frame draws of it is in statusDrawingTest.cpp.
#include "unitAppFixture.h"

namespace {

using StatusLine = UnitAppTest;

TEST_F(StatusLine, LastsExactly200FramesAndEndsTheSelectionMode) {
  EXPECT_EQ(app->statusText, "> STARTING");
  app->selectMode = SelectMode::Channel;
  for (int i = 1; i <= 200; ++i) {
    app->update();
    ASSERT_TRUE(app->statusVisible) << "frame " << i;
  }
  EXPECT_EQ(app->selectMode, SelectMode::Channel);
  app->update();
  EXPECT_FALSE(app->statusVisible);
  EXPECT_EQ(app->selectMode, SelectMode::None);
}

TEST_F(StatusLine, NewTextReplacesTheOldAndRestartsTheCount) {
  for (int i = 0; i < 150; ++i) app->update();
  app->keyPressed(OF_KEY_F4);
  EXPECT_EQ(app->statusText, "> OUTPUT TYPE : NOTE BEND MOD");
  for (int i = 0; i < 200; ++i) app->update();
  EXPECT_TRUE(app->statusVisible);
  app->update();
  EXPECT_FALSE(app->statusVisible);
}

// A take of one block, filled by a long drag: the frame that brings its messages in says so,
// and no later one says it again.
TEST_F(StatusLine, ATakeThatFillsUpSaysSoOnce) {
  app->performance.take() = MidiTakeRecorder(1, MidiTakeRecorder::Clock::now());
  app->mousePressed(100, 400, 0);
  auto dragAWhile = [&] {
    for (int i = 0; i < static_cast<int>(MidiTakeRecorder::kBlockBytes / 2); ++i) app->mouseDragged(100 + i % 500, 400, 0);
  };
  dragAWhile();
  app->keyPressed(OF_KEY_F4);
  app->update();
  EXPECT_EQ(app->statusText, "> TAKE FULL : MIDI NO LONGER RECORDED");
  app->keyPressed(OF_KEY_F4);
  dragAWhile();
  app->update();
  EXPECT_EQ(app->statusText, "> OUTPUT TYPE : NOTE BEND MOD");
}

}  // namespace
