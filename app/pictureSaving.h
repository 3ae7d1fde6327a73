#pragma once
// Called on the thread that made the app; the pictures are saved on a thread of the queue's.
// Saving the canvas as a PNG picture with the take beside it. A save hands the saving thread
// everything it needs as data of its own: the picture's pixels as the read-back brings them and
// the finished take (takeFile.h). Nothing of the app runs there, and nothing the app keeps is
// read there. A save that fails gives both back, for the app to put back.
#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MidiTake.h"
#include "ofPixelSource.h"
#include "ofSnapshotQueue.h"
#include "ofThreadCheck.h"

class PictureSaving {
public:
  static constexpr const char* kPictureName = "IMG %Y-%m-%d %H-%M-%S";
  static constexpr const char* kTooManySaves = "> IMAGE NOT SAVED : TOO MANY SAVES IN PROGRESS";

  // Ends the take that goes with the picture: asked only when the picture is taken.
  using TakeFinisher = std::function<MidiTake()>;

  explicit PictureSaving(std::size_t pixelBytesInFlight = ofSnapshotQueue::kPixelBytesInFlight);
  PictureSaving(const PictureSaving&) = delete;
  PictureSaving& operator=(const PictureSaving&) = delete;

  // Pictures go into `folder` (with a trailing '/'), at `canvas`'s size; gets the saving thread
  // and a buffer for the first read-back ready.
  void prepareFor(const ofPixelSource& canvas, std::string folder);

  // Saves the picture of `canvas`, named after the local time `when`, with the take
  // `finishTake` ends, and returns at once. Past the bound of saves in flight (a held Return
  // repeats faster than large pictures are encoded) nothing is taken: false, and the caller
  // keeps its canvas and its take for the next one.
  [[nodiscard]] bool save(std::time_t when, const ofPixelSource& canvas, const TakeFinisher& finishTake);

  // What the saves that finished since the last call leave to do.
  struct Finished {
    // What the performer is told, when any save finished: of saves that finish together, one
    // that failed is told, for a save beside it must not hide that its strokes came back.
    std::optional<std::string> status;
    // Of each failed save, in the order of saving: its picture's pixels and its take.
    std::vector<std::vector<unsigned char>> picturesBack;
    std::vector<MidiTake> takesBack;
  };
  // Never waits for a save. Logs one line for each save, naming its files.
  Finished finished();

  // Blocks until every save has its result.
  void waitIdle() const;

private:
  ofThreadOwner appThread_{"the thread that made the app"};
  std::string folder_;
  // Holds the takes in flight; destroyed with this, which waits for pictures still being
  // written.
  ofSnapshotQueue snapshots_;
};
