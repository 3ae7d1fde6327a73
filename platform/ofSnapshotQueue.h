#pragma once
// Called on the event thread (fill(): any thread); it saves on a worker thread of its own.
// Saves canvas pictures as PNG files beside the frame loop, so that encoding and writing never
// hold up a frame. One worker thread takes the pictures in the order they were submitted,
// which keeps the results and the " 2", " 3" name suffixes in that order too.
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofByteSink.h"

struct ofSnapshotResult {
  bool saved = false;               // true only when the file was completely written under its final name
  std::string path;                 // final path when saved
  std::string error;                // the system's error text when not saved (e.g. "No space left on device")
  std::vector<unsigned char> bgra;  // the picture's pixels, given back on failure so the caller can restore them
  int width = 0;
  int height = 0;
};

// A file saved with a picture, under the picture's name with an extension of its own: both
// files are saved, or neither. Its content is made on the saving thread as it is written; no
// content, no file.
struct ofSnapshotCompanion {
  std::string extension;
  ofFileContent content;
};

class ofSnapshotQueue {
public:
  using Ticket = std::uint64_t;

  // The pixels of the saves reserved and not yet finished are bounded, so that a held key
  // cannot fill the memory with pictures waiting for the encoder: three canvases of 3840x2160
  // (about 100 MB), whatever the canvas's size.
  static constexpr size_t kPixelBytesInFlight = size_t{3} * 3840 * 2160 * 4;

  explicit ofSnapshotQueue(size_t pixelBytesInFlight = kPixelBytesInFlight);
  // Waits for every save still reserved, queued or in flight: no picture is lost or half
  // written. A save that fails then, with nobody left to show it, is logged.
  ~ofSnapshotQueue();
  ofSnapshotQueue(const ofSnapshotQueue&) = delete;
  ofSnapshotQueue& operator=(const ofSnapshotQueue&) = delete;

  // Returns at once. `bgra` is the canvas read back as 4 bytes a pixel, top row first. The
  // picture is saved into `folder` (created with any missing parents) as
  // "IMG %Y-%m-%d %H-%M-%S.png" from the local time `when`, or with " 2", " 3", ... before
  // ".png" when that name exists.
  void submit(std::vector<unsigned char> bgra, int width, int height, std::time_t when, std::string folder);

  // Whether a picture of width x height still fits beside the saves in flight; one picture
  // always fits when nothing is in flight. Only asked, never enforced: a caller that reserves
  // anyway is saved as usual.
  bool hasRoomFor(int width, int height) const;

  // The same in two steps, for pixels that arrive later from another thread: reserve() takes
  // the picture's place in the order at once, fill() brings its pixels (from any thread).
  // Every reserved picture must be filled; one filled with no pixels fails as any bad picture.
  // The result says "saved" only when the companion is saved too.
  Ticket reserve(int width, int height, std::time_t when, std::string folder, ofSnapshotCompanion companion = {});
  void fill(Ticket ticket, std::vector<unsigned char> bgra);

  // A pixel buffer of `bytes` bytes to read the canvas into, or an empty one that the reader
  // sizes itself. Touching fresh memory for the first time costs far more than reading the
  // canvas (over 100 ms for a 3840x2160 picture here), so buffers of saved pictures are kept
  // and handed out again, and a missing one is never made here.
  std::vector<unsigned char> takeBuffer(size_t bytes);
  // Makes one such buffer ready beside the loop, so that even the first save finds one.
  void prepareBuffer(size_t bytes);
  // Hands a buffer back for later saves.
  void recycle(std::vector<unsigned char> buffer);

  // The results finished since the last call, in the order of submission. Never waits for a save.
  std::vector<ofSnapshotResult> takeFinished();

  // Blocks until every submitted or reserved picture has its result.
  void waitIdle();

private:
  struct Job {
    bool prepareOnly;  // only make a spare buffer of bgra's size ready
    Ticket ticket;
    bool filled;       // the pixels are there
    std::vector<unsigned char> bgra;
    int width;
    int height;
    std::time_t when;
    std::string folder;
    ofSnapshotCompanion companion;
  };

  void work();
  bool startWorkerLocked();
  bool frontReadyLocked() const;
  void saveReadyInThisThreadLocked(std::unique_lock<std::mutex>& lock);
  void finishLocked(Job& job, ofSnapshotResult result);

  const size_t pixelBytesLimit_;
  mutable std::mutex mutex_;
  std::condition_variable jobArrived_;
  std::condition_variable allDone_;
  std::deque<Job> pending_;
  std::vector<ofSnapshotResult> finished_;
  std::vector<std::vector<unsigned char>> spares_;
  size_t pixelBytesInFlight_ = 0;
  Ticket lastTicket_ = 0;
  bool saving_ = false;
  bool stopping_ = false;
  std::thread worker_;
};
