#pragma once
// Called on the event thread; it saves on a worker thread of its own.
// Saves canvas pictures as PNG files beside the frame loop, so that reading, encoding and
// writing never hold up a frame. One worker thread takes the pictures in the order they were
// saved, which keeps the results and the " 2", " 3" name suffixes in that order too.
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ofByteSink.h"
#include "ofPixelBufferPool.h"
#include "ofPixelSource.h"

// Names one save from its start to its result.
using ofSnapshotTicket = std::uint64_t;

// A file saved with a picture, under the picture's name with an extension of its own: both
// files are saved, or neither. From the moment it is made the save owns it alone: it is
// written on the saving thread as it is made, and comes back with a result that was not saved,
// so that nobody else ever touches it while the save is in flight.
class ofSnapshotCompanion {
public:
  virtual ~ofSnapshotCompanion() = default;

  virtual std::string extension() const = 0;
  // Nothing to write: no file.
  virtual bool empty() const = 0;
  // Makes the file's bytes into `out`; asked again, it makes the same bytes.
  virtual void write(ofByteSink& out) const = 0;
};

struct ofSnapshotResult {
  ofSnapshotTicket ticket = 0;      // the one save() returned
  bool saved = false;               // true only when the file was completely written under its final name
  std::string path;                 // final path when saved
  std::vector<std::string> paths;   // when saved, the picture's final path and its companion's, if any
  std::string error;                // the system's error text when not saved (e.g. "No space left on device")
  std::vector<unsigned char> bgra;  // the picture's pixels, given back on failure so the caller can restore them
  int width = 0;
  int height = 0;
  std::unique_ptr<ofSnapshotCompanion> companion;  // the companion, given back on failure like the pixels
};

class ofSnapshotQueue {
public:
  using Ticket = ofSnapshotTicket;
  // Makes what is saved beside the picture; run by save() on its caller's thread, only when the
  // picture is taken. It may make nothing.
  using CompanionMaker = std::function<std::unique_ptr<ofSnapshotCompanion>()>;

  // The pixels of the saves taken and not yet finished are bounded, so that a held key cannot
  // fill the memory with pictures waiting for the encoder: three canvases of 3840x2160 (about
  // 100 MB), whatever the canvas's size.
  static constexpr size_t kPixelBytesInFlight = size_t{3} * 3840 * 2160 * 4;

  explicit ofSnapshotQueue(size_t pixelBytesInFlight = kPixelBytesInFlight);
  // Waits for every save still in flight, those whose pixels are still on their way included:
  // no picture is lost or half written. A save that fails then, with nobody left to show it,
  // is logged.
  ~ofSnapshotQueue();
  ofSnapshotQueue(const ofSnapshotQueue&) = delete;
  ofSnapshotQueue& operator=(const ofSnapshotQueue&) = delete;

  // Gets ready to save pictures of `source`'s size: starts the saving thread, and makes a
  // buffer to read the first one into beside the caller.
  void prepareFor(const ofPixelSource& source);

  // Saves the picture of `source` and returns at once. The picture takes its place among the
  // saves now, and its pixels, read into a buffer kept from an earlier save when there is one,
  // go from the read-back straight to the encoder. The picture is saved into `folder`
  // (created with any missing parents) as `namePattern` (strftime's) expanded with the local
  // time `when`, then ".png", or with " 2", " 3", ... before ".png" when that name exists.
  // `companion`, when given, makes the file saved beside it: both are saved, or neither, and
  // the result says "saved" only when both are.
  // Nothing is taken, read or made, and nullopt comes back, when the picture does not fit
  // beside the saves in flight; one picture always fits when nothing is in flight.
  std::optional<Ticket> save(const ofPixelSource& source, std::string folder, std::string namePattern,
                             std::time_t when, const CompanionMaker& companion = {});

  // The results finished since the last call, in the order of saving. Never waits for a save.
  std::vector<ofSnapshotResult> takeFinished();

  // Blocks until every picture taken has its result.
  void waitIdle() const;

private:
  struct Job {
    Ticket ticket;
    bool filled;  // the pixels are there
    std::vector<unsigned char> bgra;
    int width;
    int height;
    std::string folder;
    std::string namePattern;
    std::time_t when;
    std::unique_ptr<ofSnapshotCompanion> companion;
  };

  // Brings a picture's pixels, from whichever thread read them.
  void fill(Ticket ticket, std::vector<unsigned char> bgra);
  Job* pendingLocked(Ticket ticket);
  bool startWorkerLocked();
  bool frontReadyLocked() const;
  void work();
  void saveInOrderLocked(std::unique_lock<std::mutex>& lock, bool waitForMore);

  const size_t pixelBytesLimit_;
  // Enough for a save in flight while the next one reads the canvas.
  ofPixelBufferPool buffers_{2};
  mutable std::mutex mutex_;
  std::condition_variable jobArrived_;
  mutable std::condition_variable allDone_;
  std::deque<Job> pending_;
  std::vector<ofSnapshotResult> finished_;
  size_t pixelBytesInFlight_ = 0;
  Ticket lastTicket_ = 0;
  bool saving_ = false;
  bool stopping_ = false;
  std::thread worker_;
};
