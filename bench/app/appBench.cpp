// What the frame loop pays for the performer's gestures and for the Return key, on the real app
// at the primary monitor's size (run it in an X server of the size to measure).
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "JackReceiver.h"
#include "JackServer.h"
#include "MidiTakeFile.h"
#include "canvas.h"
#include "ofApp.h"
#include "ofFileSaving.h"
#include "ofRecorder.h"
#include "ofUtils.h"
#include "ofWindow.h"
#include "ofxMidiOut.h"
#include "percentiles.h"
#include "performance.h"
#include "pictureSaving.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double p50, p95, max;
};

Figures figuresOf(std::vector<double> values) {
  const Distribution d = distributionOf(std::move(values));
  return {d.p50, d.p95, d.max};
}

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
  return figuresOf(std::move(micros));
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
  // The MIDI half of the hooks, on a performance of the bench's own like the app's.
  ofxMidiOut output;
  Performance performance(output);
  performance.start();
  Gesture gesture;
  gesture.press(w / 2, h / 2);
  performance.startNote(gesture, w, h);
  print("drag hook, MIDI half up to the hand-off", measure(20000, 200, [&](int i) {
          gesture.drag(w / 2, i % h);
          performance.bendNote(gesture, w);
        }, drain),
        "us", 1, "target p50 <= 5 us");
  print("press hook, MIDI half up to the hand-off", measure(5000, 50, [&](int i) {
          gesture.press(w / 2, i % h);
          performance.startNote(gesture, w, h);
        }, drain),
        "us", 1, "target p50 <= 5 us");
  performance.endNote();

  // Whole frames as the loop runs them, waiting until the render thread has shown each.
  auto frame = [&] {
    ofRunFrame(*app);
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
        }, [&] { app->getPictureSaving().waitIdle(); frame(); }),
        "ms", 1000, "the key hook and the canvas clear");
  const Figures returnFrame = measure(12, 1, [&](int) {
    app->keyPressed(OF_KEY_RETURN);
    frame();
  }, [&] { app->getPictureSaving().waitIdle(); frame(); });
  print("Return frame (key, update, draw, finish)", returnFrame, "ms", 1000, "a whole frame");
  print("Return frame less a plain frame", {returnFrame.p50 - plain.p50, returnFrame.p95 - plain.p95,
        returnFrame.max - plain.max}, "ms", 1000, "target p50 <= 16.7 ms at 3840x2160");

  // Ten minutes of continuous drawing with a pointer that reports 1000 moves a second, each
  // move a bend and a modulation; the same Return with that take and with an empty one, in
  // alternating rounds so that the machine's load falls on both alike. Both kinds of round
  // record the take, which here takes a few tens of milliseconds right before the key instead
  // of ten minutes, and the empty one then clears it: the two differ only in the save. The take
  // is the bench's performance's, so the Return is what the app's does (app/snapshot.cpp) on
  // the parts it saves with, in the app's frames.
  Canvas canvas;
  canvas.allocate(w, h);
  PictureSaving saving;
  saving.prepareFor(canvas.pixelSource(), ofToDataPath(""));
  auto pressReturn = [&] {
    if (!saving.save(std::time(nullptr), canvas.pixelSource(), [&] { return performance.finishTake().recording; })) {
      std::fprintf(stderr, "too many saves in flight\n");
    }
    canvas.clear();
  };
  constexpr int kTakeMinutes = 10;
  auto tenMinuteTake = [&] {
    const Clock::time_point start = Clock::now() - std::chrono::minutes(kTakeMinutes);
    performance.take() = MidiTakeRecorder(MidiTakeRecorder::kDefaultBlocks, start);
    performance.take().usePort("bench:in");
    for (int i = 0; i < kTakeMinutes * 60 * 1000; ++i) {
      const Clock::time_point when = start + std::chrono::milliseconds(i);
      const auto low = static_cast<unsigned char>(i & 0x7F);
      performance.take().record({0xE0, low, 0x40}, when);
      performance.take().record({0xB0, 1, low}, when);
    }
  };
  std::vector<double> withTake, withoutTake, savedWith, savedWithout;
  for (int round = 0; round < 40; ++round) {
    const bool take = round % 2 == 0;
    tenMinuteTake();
    if (!take) performance.take().clear(Clock::now());
    const auto start = Clock::now();
    pressReturn();
    frame();
    const auto shown = Clock::now();
    saving.waitIdle();
    const auto saved = Clock::now();
    (void)saving.finished();
    frame();
    (take ? withTake : withoutTake).push_back(std::chrono::duration<double, std::micro>(shown - start).count());
    (take ? savedWith : savedWithout).push_back(std::chrono::duration<double, std::micro>(saved - start).count());
  }
  print("Return frame, ten-minute take", figuresOf(withTake), "ms", 1000, "no slower than without");
  print("Return frame, no take", figuresOf(withoutTake), "ms", 1000, "for comparison");
  // Each round with the take against the round right after it, so that a change in the
  // machine's load during the run falls on both.
  std::vector<double> differences;
  for (std::size_t i = 0; i < withTake.size(); ++i) differences.push_back(withTake[i] - withoutTake[i]);
  print("Return frame, take less the next round's", figuresOf(differences), "ms", 1000, "pairs of rounds");
  print("Return to saved, ten-minute take", figuresOf(savedWith), "ms", 1000, "beside the loop");
  print("Return to saved, no take", figuresOf(savedWithout), "ms", 1000, "for comparison");
  tenMinuteTake();
  const MidiTake tenMinutes = performance.take().finish(Clock::now());
  // What the saving thread pays for the take: the file made and written into the data folder,
  // flushed to the disk and named.
  const ofFileContent content = [&](ofByteSink& out) { writeMidiFileOf(tenMinutes, out); };
  print("ten-minute take's file, saved alone", measure(5, 1, [&](int) {
          const ofFileSaveResult saved = ofSaveFilesNoReplace(ofToDataPath(""), "bench take", {{".mid", content}});
          if (!saved.saved) std::fprintf(stderr, "the take's file was not saved: %s\n", saved.error.c_str());
          std::remove(saved.path.c_str());
        }, [] {}), "ms", 1000, "what the frame would pay if the loop saved it");
  ofByteCounter size;
  content(size);
  std::printf("ten-minute take: %d messages, file %zu bytes\n", kTakeMinutes * 60 * 1000 * 2, size.count);
  app.reset();
  ofCloseWindow();
  return 0;
}
