// The status line's clock: a text lasts a fixed number of frames, and its end ends the
// keyboard's selection mode. What a frame draws of it is in statusDrawingTest.cpp.
#include "statusLine.h"
#include "unitAppFixture.h"

namespace {

TEST(StatusLine, LastsExactly200TicksAndSaysWhenItEnds) {
  StatusLine status;
  EXPECT_FALSE(status.visible());
  EXPECT_FALSE(status.tick()) << "nothing shown, nothing ends";
  status.show("> STARTING");
  EXPECT_EQ(status.text(), "> STARTING");
  EXPECT_EQ(status.framesLeft(), 200);
  for (int i = 1; i <= 200; ++i) {
    ASSERT_FALSE(status.tick()) << "tick " << i;
    ASSERT_TRUE(status.visible()) << "tick " << i;
  }
  EXPECT_TRUE(status.tick());
  EXPECT_FALSE(status.visible());
  EXPECT_FALSE(status.tick()) << "it ends once";
}

TEST(StatusLine, NewTextReplacesTheOldAndRestartsTheCount) {
  StatusLine status;
  status.show("> STARTING");
  for (int i = 0; i < 150; ++i) (void)status.tick();
  status.show("> OUTPUT TYPE : NOTE BEND MOD");
  EXPECT_EQ(status.text(), "> OUTPUT TYPE : NOTE BEND MOD");
  EXPECT_EQ(status.framesLeft(), 200);
  for (int i = 0; i < 200; ++i) ASSERT_FALSE(status.tick());
  EXPECT_TRUE(status.visible());
  EXPECT_TRUE(status.tick());
}

using StatusLineOfTheApp = UnitAppTest;

TEST_F(StatusLineOfTheApp, ShowsStartingAndItsEndEndsTheSelectionMode) {
  EXPECT_EQ(app->getStatusLine().text(), "> STARTING");
  app->keyPressed(OF_KEY_F3);
  for (int i = 1; i <= 200; ++i) {
    app->update();
    ASSERT_TRUE(app->getStatusLine().visible()) << "frame " << i;
  }
  EXPECT_EQ(app->getSelectMode(), SelectMode::Channel);
  app->update();
  EXPECT_FALSE(app->getStatusLine().visible());
  EXPECT_EQ(app->getSelectMode(), SelectMode::None);
}

// A take of one block, filled by a long drag: the frame that brings its messages in says so,
// and no later one says it again.
TEST_F(StatusLineOfTheApp, ATakeThatFillsUpSaysSoOnce) {
  endApp();
  startApp(kPortNames, 1);
  app->mousePressed(100, 400, 0);
  auto dragAWhile = [&] {
    for (int i = 0; i < static_cast<int>(MidiTakeRecorder::kBlockBytes / 2); ++i) app->mouseDragged(100 + i % 500, 400, 0);
  };
  dragAWhile();
  app->keyPressed(OF_KEY_F4);
  app->update();
  EXPECT_EQ(app->getStatusLine().text(), "> TAKE FULL : MIDI NO LONGER RECORDED");
  app->keyPressed(OF_KEY_F4);
  dragAWhile();
  app->update();
  EXPECT_EQ(app->getStatusLine().text(), "> OUTPUT TYPE : NOTE BEND MOD");
}

}  // namespace
