// midicanvas with its hooks stamped: `midicanvas_stamped [STAMP_FILE]`.
#include <memory>

#include "stampedApp.h"

int main(int argc, char** argv) {
  ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
  ofRunApp(std::make_unique<StampedApp>(argc > 1 ? argv[1] : ""));
  return 0;
}
