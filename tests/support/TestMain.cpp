// The main of every test binary that needs nothing before its tests start.
#include <gtest/gtest.h>

#include "TestMain.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return runTests();
}
