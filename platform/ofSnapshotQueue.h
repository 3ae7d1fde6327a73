#pragma once
// Saves canvas pictures as PNG files beside the frame loop, so that encoding and writing never
// hold up a frame. One worker thread takes the pictures in the order they were submitted,
// which keeps the results and the " 2", " 3" name suffixes in that order too.
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ofSnapshotResult {
  bool saved = false;               // true only when the file was completely written under its final name
  std::string path;                 // final path when saved
  std::string error;                // the system's error text when not saved (e.g. "No space left on device")
  std::vector<unsigned char> bgra;  // the picture's pixels, given back on failure so the caller can restore them
  int width = 0;
  int height = 0;
};

class ofSnapshotQueue {
public:
  ofSnapshotQueue();
  // Waits for every save still queued or in flight: no picture is lost or half written.
  ~ofSnapshotQueue();
  ofSnapshotQueue(const ofSnapshotQueue&) = delete;
  ofSnapshotQueue& operator=(const ofSnapshotQueue&) = delete;

  // Returns at once. `bgra` is the canvas read back as 4 bytes a pixel, top row first. The
  // picture is saved into `folder` (created with any missing parents) as
  // "IMG %Y-%m-%d %H-%M-%S.png" from the local time `when`, or with " 2", " 3", ... before
  // ".png" when that name exists.
  void submit(std::vector<unsigned char> bgra, int width, int height, std::time_t when, std::string folder);

  // A pixel buffer of `bytes` bytes to read the canvas into. Touching fresh memory for the
  // first time costs far more than reading the canvas (over 100 ms for a 3840x2160 picture
  // here), so buffers of saved pictures are kept and handed out again.
  std::vector<unsigned char> takeBuffer(size_t bytes);
  // Makes one such buffer ready beside the loop, so that even the first save finds one.
  void prepareBuffer(size_t bytes);
  // Hands a buffer back for later saves.
  void recycle(std::vector<unsigned char> buffer);

  // The results finished since the last call, in the order of submission. Never waits for a save.
  std::vector<ofSnapshotResult> takeFinished();

  // Blocks until every submitted picture has its result.
  void waitIdle();

private:
  struct Job {
    bool prepareOnly;  // only make a spare buffer of bgra's size ready
    std::vector<unsigned char> bgra;
    int width;
    int height;
    std::time_t when;
    std::string folder;
  };

  void work();
  bool startWorkerLocked();

  std::mutex mutex_;
  std::condition_variable jobArrived_;
  std::condition_variable allDone_;
  std::deque<Job> pending_;
  std::vector<ofSnapshotResult> finished_;
  std::vector<std::vector<unsigned char>> spares_;
  bool saving_ = false;
  bool stopping_ = false;
  std::thread worker_;
};
