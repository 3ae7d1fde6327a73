// Saving the canvas as a PNG picture, with the take beside it. The Return key only records the
// read-back and hands the take over; reading, encoding and writing go on beside the loop, and
// the outcome is shown when it is known.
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
  selectMode = SelectMode::None;
  const int width = static_cast<int>(canvas.getWidth());
  const int height = static_cast<int>(canvas.getHeight());
  // Return held down repeats faster than large pictures are encoded. A Return past the bound
  // saves nothing and so clears nothing: the canvas and the take wait for the next one.
  if (!snapshots.hasRoomFor(width, height)) {
    showStatus(kTooManySaves);
    return;
  }
  // The picture takes its place among the saves now; its pixels go from the read-back
  // straight to the encoder, and the clear below is drawn after them.
  const ofSnapshotQueue::Ticket ticket =
      snapshots.reserve(width, height, std::time(nullptr), ofToDataPath(""), finishTake());
  canvas.readPixelsBGRA(snapshots.takeBuffer(canvasBytes()), [this, ticket](std::vector<unsigned char> pixels) {
    snapshots.fill(ticket, std::move(pixels));
  });
  clearCanvas();
}

void ofApp::reportFinishedSnapshots() {
  for (ofSnapshotResult& result : snapshots.takeFinished()) {
    settleTake(result.saved);
    if (result.saved) {
      showStatus("> IMAGE SAVED");
      continue;
    }
    // Nothing drawn or played is lost: the strokes go back under whatever was drawn since, and
    // the take before what was played since.
    canvas.drawPixelsBGRA(std::move(result.bgra));
    showStatus("> IMAGE NOT SAVED : " + result.error);
  }
}
