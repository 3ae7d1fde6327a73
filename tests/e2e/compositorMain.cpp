// The compositor tests run in namespaces of their own, entered before gtest or any server
// starts a thread; listing the tests needs none.
#include <gtest/gtest.h>

#include <cstdio>

#include "PrivateDisplays.h"
#include "TestMain.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) {
    std::string why;
    if (!usePrivateDisplayNumbers(MIDICANVAS_COMPOSITOR_SCRATCH, why)) {
      std::fprintf(stderr, "compositor tests: no private display numbers (%s)\n", why.c_str());
      return 1;
    }
  }
  return runTests();
}
