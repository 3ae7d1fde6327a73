// Keys without a command are logged on standard output; Escape is logged too, then the
// program ends with status 0.
#include <gmock/gmock.h>

#include "MidicanvasTest.h"

using ConsoleTest = MidicanvasTest;

TEST_F(ConsoleTest, OtherKeysAreLoggedAndEscapeEndsWithStatus0) {
  ASSERT_NO_FATAL_FAILURE(launch());
  keys({"a"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 97")) << standardOutput();
  keys({"Delete"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 127")) << standardOutput();
  // Shift is logged with its generic code and its side code, then the character it types.
  keys({"shift+b"});
  ASSERT_TRUE(waitForOutputLine("[notice ] key 66")) << standardOutput();
  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << standardError();
  EXPECT_EQ(standardOutput(),
            "[notice ] key 97\n"
            "[notice ] key 127\n"
            "[notice ] key 1\n"
            "[notice ] key 3680\n"
            "[notice ] key 66\n"
            "[notice ] key 27\n");
}
