// Saving the canvas as a PNG picture, with the take beside it. The Return key only records the
// read-back and hands the take over; reading, encoding and writing go on beside the loop, and
// the outcome is shown when it is known.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ofApp.h"
#include "ofLog.h"
#include "ofSaveFolder.h"

namespace {

constexpr const char* kPictureName = "IMG %Y-%m-%d %H-%M-%S";

// One line naming every file saved, each by its full path in quotes: the names hold spaces.
void logSaved(const std::vector<std::string>& paths) {
  ofLogStream line = ofLogNotice();
  line << "saved";
  for (std::size_t i = 0; i < paths.size(); ++i) line << (i == 0 ? " \"" : " and \"") << paths[i] << '"';
}

}  // namespace

void ofApp::prepareSnapshots() {
  saveFolder = ofGetSaveFolder();
  snapshots.prepareFor(canvas);
}

void ofApp::saveSnapshot() {
  selectMode = SelectMode::None;
  // The picture takes its place among the saves now; its pixels go from the read-back
  // straight to the encoder, and the clear below is drawn after them. Return held down repeats
  // faster than large pictures are encoded: a Return past the bound saves nothing and so
  // clears nothing, the canvas and the take wait for the next one.
  const std::optional<ofSnapshotQueue::Ticket> ticket =
      snapshots.save(canvas, saveFolder, kPictureName, std::time(nullptr),
                     [this](ofSnapshotQueue::Ticket taken) { return finishTake(taken); });
  if (!ticket) {
    showStatus(kTooManySaves);
    return;
  }
  clearCanvas();
}

void ofApp::reportFinishedSnapshots() {
  std::optional<std::string> failure;
  bool saved = false;
  for (ofSnapshotResult& result : snapshots.takeFinished()) {
    settleTake(result.ticket, result.saved);
    if (result.saved) {
      logSaved(result.paths);
      saved = true;
      continue;
    }
    // Nothing drawn or played is lost: the strokes go back under whatever was drawn since, and
    // the take before what was played since.
    canvas.drawPixelsBGRA(std::move(result.bgra));
    failure = "> IMAGE NOT SAVED : " + result.error;
  }
  // Of saves that finish in the same frame, one that failed is told: a save beside it must not
  // hide that its strokes came back.
  if (failure) {
    showStatus(*failure);
  } else if (saved) {
    showStatus("> IMAGE SAVED");
  }
}
