// Saving the canvas as a PNG picture. Only the read-back happens in the frame of the Return key;
// encoding and writing go on beside the loop, and the outcome is shown when it is known.
#include <ctime>

#include "ofApp.h"
#include "ofUtils.h"

void ofApp::prepareSnapshots() {
  snapshots.prepareBuffer(canvasBytes());
}

size_t ofApp::canvasBytes() const {
  return static_cast<size_t>(canvas.getWidth()) * static_cast<size_t>(canvas.getHeight()) * 4;
}

void ofApp::saveSnapshot() {
  std::vector<unsigned char> pixels = snapshots.takeBuffer(canvasBytes());
  canvas.begin();
  canvas.readPixelsBGRA(pixels);
  canvas.end();
  snapshots.submit(std::move(pixels), static_cast<int>(canvas.getWidth()), static_cast<int>(canvas.getHeight()),
                   std::time(nullptr), ofToDataPath(""));
  clearCanvas();
  selectMode = 0;
}

void ofApp::reportFinishedSnapshots() {
  for (ofSnapshotResult& result : snapshots.takeFinished()) {
    if (result.saved) {
      showStatus("> IMAGE SAVED");
      continue;
    }
    // Nothing drawn is lost: the strokes go back under whatever was drawn since.
    canvas.begin();
    canvas.drawPixelsBGRA(result.bgra);
    canvas.end();
    snapshots.recycle(std::move(result.bgra));
    showStatus("> IMAGE NOT SAVED : " + result.error);
  }
}
