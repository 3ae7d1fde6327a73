// What the frame loop pays for the performer's gestures and for the Return key, on the real app
// at the primary monitor's size (run it in an X server of the size to measure).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "JackReceiver.h"
#include "JackServer.h"
#include "ofApp.h"
#include "ofRecorder.h"
#include "ofWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double p50, p95, max;
};

// Runs `body` `count` times, timing each call in microseconds; `between` runs untimed after
// every `batch` calls.
Figures measure(int count, int batch, const std::function<void(int)>& body, const std::function<void()>& between) {
  std::vector<double> micros;
  micros.reserve(count);
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    body(i);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if ((i + 1) % batch == 0) between();
  }
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[micros.size() * 95 / 100], micros.back()};
}

void print(const char* what, const Figures& f, const char* unit, double scale, const char* target) {
  std::printf("%-44s p50 %8.2f %s  p95 %8.2f %s  max %8.2f %s   (%s)\n", what, f.p50 / scale, unit, f.p95 / scale,
              unit, f.max / scale, unit, target);
}

}  // namespace

int main() {
  JackServer server;
  server.makeDefault();
  JackReceiver receiver(server.name());
  ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
  auto app = std::make_unique<ofApp>();
  app->setup();
  const int w = ofGetWidth(), h = ofGetHeight();
  std::printf("screen %dx%d\n", w, h);

  auto drain = [&] {
    receiver.waitForEvents(1u << 30, std::chrono::milliseconds(20));
    receiver.takeEvents();
  };
  app->mousePressed(w / 2, h / 2, 0);
  print("drag hook, MIDI half up to the hand-off", measure(20000, 200, [&](int i) { app->bendNote(i % h); }, drain),
        "us", 1, "target p50 <= 5 us");
  print("press hook, MIDI half up to the hand-off",
        measure(5000, 50, [&](int i) { app->startNote(i % h); }, drain), "us", 1, "target p50 <= 5 us");

  // Whole frames as the loop runs them, waiting until the render thread has shown each.
  auto frame = [&] {
    app->update();
    ofPrepareFrame();
    app->draw();
    ofSubmitFrame();
    ofFinishDrawing();
  };
  int x = w / 2, y = h / 2;
  auto nextPoint = [&](int i) {
    x = w / 4 + (i * 7) % (w / 2);
    y = h / 4 + (i * 13) % (h / 2);
  };
  const Figures plain = measure(100, 10, [&](int) { frame(); }, drain);
  print("frame, nothing drawn", plain, "ms", 1000, "for comparison");

  print("drag hook with its drawing, the call", measure(5000, 8, [&](int i) {
          nextPoint(i);
          app->mouseDragged(x, y, 0);
        }, [&] { frame(); drain(); }),
        "us", 1, "target p50 <= 50 us");
  // A frame's worth of drags (8, a fast hand at 60 frames a second), then what the renderer
  // does with their strokes, which the loop pays at the frame's end.
  constexpr int kDragsPerFrame = 8;
  const Figures batch = measure(500, 10, [&](int f) {
    for (int i = 0; i < kDragsPerFrame; ++i) {
      nextPoint(f * kDragsPerFrame + i);
      app->mouseDragged(x, y, 0);
    }
    ofFinishDrawing();
  }, drain);
  print("drag hook with its drawing, rasterised", {batch.p50 / kDragsPerFrame, batch.p95 / kDragsPerFrame,
        batch.max / kDragsPerFrame}, "us", 1, "8 drags and their replay, per drag");
  app->mouseReleased(0, 0, 0);

  print("Return key alone (read-back, hand-off, clear)", measure(12, 1, [&](int) {
          app->keyPressed(OF_KEY_RETURN);
          ofFinishDrawing();
        }, [&] { app->snapshots.waitIdle(); frame(); }),
        "ms", 1000, "the key hook and the canvas clear");
  const Figures returnFrame = measure(12, 1, [&](int) {
    app->keyPressed(OF_KEY_RETURN);
    frame();
  }, [&] { app->snapshots.waitIdle(); frame(); });
  print("Return frame (key, update, draw, finish)", returnFrame, "ms", 1000, "a whole frame");
  print("Return frame less a plain frame", {returnFrame.p50 - plain.p50, returnFrame.p95 - plain.p95,
        returnFrame.max - plain.max}, "ms", 1000, "target p50 <= 16.7 ms at 3840x2160");
  app.reset();
  ofCloseWindow();
  return 0;
}
