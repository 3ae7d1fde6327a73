// Saving the canvas as a PNG picture, with the take beside it. The Return key only records the
// read-back and hands the take over; reading, encoding and writing go on beside the loop, and
// the outcome is shown when it is known.
#include <ctime>
#include <utility>
#include <vector>

#include "ofApp.h"

void ofApp::saveSnapshot() {
  selectMode = SelectMode::None;
  // The picture takes its place among the saves now; its pixels go from the read-back
  // straight to the encoder, and the clear below is drawn after them. A Return past the bound
  // saves nothing and so clears nothing: the canvas and the take wait for the next one.
  if (!saving.save(std::time(nullptr), canvas.pixelSource(), [this] { return finishTake(); })) {
    showStatus(PictureSaving::kTooManySaves);
    return;
  }
  canvas.clear();
}

void ofApp::reportFinishedSaves() {
  PictureSaving::Finished finished = saving.finished();
  // Nothing drawn or played is lost: the strokes go back under whatever was drawn since, and
  // the take before what was played since.
  for (std::vector<unsigned char>& pixels : finished.picturesBack) canvas.putBack(std::move(pixels));
  for (MidiTake& take : finished.takesBack) performance.restoreTake(std::move(take));
  if (finished.status) showStatus(*finished.status);
}
