/*
 * Wraps a snapshot queue. save queues the canvas read-back together with a companion that finishes
 * the take. finished collects the results without waiting: it logs the files of each saved picture
 * and returns the pixels and takes of failed ones. Every call but the constructor checks that it
 * runs on the constructing thread.
 */
#include "pictureSaving.h"

#include <memory>
#include <utility>

#include "ofLog.h"
#include "takeFile.h"

namespace {

// One line naming every file saved, each by its full path in quotes: the names hold spaces.
void logSaved(const std::vector<std::string>& paths) {
  ofLogStream line = ofLogNotice();
  line << "saved";
  // Example: two paths give: saved "a.png" and "b.mid".
  for (std::size_t i = 0; i < paths.size(); ++i) line << (i == 0 ? " \"" : " and \"") << paths[i] << '"';
}

}  // namespace

PictureSaving::PictureSaving(std::size_t pixelBytesInFlight) : snapshots_(pixelBytesInFlight) {
  appThread_.bindToThisThread();
}

void PictureSaving::prepareFor(const ofPixelSource& canvas, std::string folder) {
  OF_CHECK_THREAD(appThread_, "PictureSaving::prepareFor");
  folder_ = std::move(folder);
  snapshots_.prepareFor(canvas);
}

bool PictureSaving::save(std::time_t when, const ofPixelSource& canvas, const TakeFinisher& finishTake) {
  OF_CHECK_THREAD(appThread_, "PictureSaving::save");
  // Run by the queue on this thread, once the picture has its place among the saves.
  const ofSnapshotQueue::CompanionMaker takeFile = [&finishTake]() -> std::unique_ptr<ofSnapshotCompanion> {
    return std::make_unique<TakeFile>(finishTake());
  };
  // An empty result from the queue means the save was refused, past the bound of saves in flight.
  return snapshots_.save(canvas, folder_, kPictureName, when, takeFile).has_value();
}

PictureSaving::Finished PictureSaving::finished() {
  OF_CHECK_THREAD(appThread_, "PictureSaving::finished");
  Finished finished;
  bool saved = false;
  for (ofSnapshotResult& result : snapshots_.takeFinished()) {
    if (result.saved) {
      logSaved(result.paths);
      saved = true;
      continue;
    }
    finished.picturesBack.push_back(std::move(result.bgra));
    // When the companion gives no take back, only the pixels return.
    if (std::optional<MidiTake> take = TakeFile::takeBack(std::move(result.companion))) {
      finished.takesBack.push_back(std::move(*take));
    }
    // Each failure overwrites the status, so the last failure's error is the one shown.
    finished.status = "> IMAGE NOT SAVED : " + result.error;
  }
  // "IMAGE SAVED" is shown only when no save in the batch failed and at least one succeeded.
  if (!finished.status && saved) finished.status = "> IMAGE SAVED";
  return finished;
}

void PictureSaving::waitIdle() const {
  OF_CHECK_THREAD(appThread_, "PictureSaving::waitIdle");
  snapshots_.waitIdle();
}
