// midicanvas with its hooks stamped, into the file MIDICANVAS_BENCH_STAMPS names (stampLog.h).
#include <memory>

#include "stampedApp.h"

int main() {
  ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
  ofRunApp(std::make_unique<StampedApp>(stampFileFromEnvironment()));
  return 0;
}
