#include "stampedApp.h"

#include <cstdio>
#include <utility>

#include "gestureMapping.h"

namespace {

// A benchmark round lasts seconds: a drag every millisecond or a frame every 100 us for
// minutes still fits.
constexpr std::size_t kDragCapacity = 1 << 18;
constexpr std::size_t kFrameCapacity = 1 << 20;

}  // namespace

StampedApp::StampedApp(std::string stampPath)
    : stampPath_(std::move(stampPath)), stamps_(kDragCapacity, kFrameCapacity) {}

StampedApp::~StampedApp() {
  std::string error;
  if (!stampPath_.empty() && !stamps_.write(stampPath_, error)) std::fprintf(stderr, "midicanvas_stamped: %s\n", error.c_str());
}

void StampedApp::draw() {
  stamps_.frame();
  ofApp::draw();
}

void StampedApp::mouseDragged(int x, int y, int button) {
  // The press height does not change during a drag, so the bend is known before the hook runs.
  stamps_.drag(bendFromDrag(gesture.pressY, y));
  ofApp::mouseDragged(x, y, button);
}
