/*
 * Saves canvas pictures as PNG files off the drawing thread, in the order they were reserved.
 * reserve hands out a ticket and queues a job, and fill brings its pixels later. The worker saves
 * the front job only once it is filled, so an unfilled reservation holds back later ones. Bytes of
 * reserved pictures count against a limit for hasRoomFor, buffers of saved pictures become spares
 * for takeBuffer, and results wait for takeFinished. Without a worker thread, fill saves ready
 * jobs on the caller's thread.
 */
#include "ofSnapshotQueue.h"

#include <exception>
#include <system_error>

#include "ofFileSaving.h"
#include "ofLog.h"
#include "ofPngEncoder.h"
#include "ofThreadPriority.h"
#include "ofUtils.h"

namespace {

constexpr const char* kNameFormat = "IMG %Y-%m-%d %H-%M-%S";
// Enough for a save in flight while the next one reads the canvas.
constexpr size_t kSpareBuffers = 2;

// Every failure becomes a result: the worker has nobody to throw to.
ofSnapshotResult savePicture(std::vector<unsigned char>& bgra, int width, int height, std::time_t when,
                             const std::string& folder, const ofSnapshotCompanion& companion) noexcept {
  ofSnapshotResult result;
  result.width = width;
  result.height = height;
  try {
    // A 3x2 picture, for example, must come with exactly 24 bytes.
    if (width <= 0 || height <= 0 || bgra.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
      result.error = "the pixels do not fill a picture of " + std::to_string(width) + "x" + std::to_string(height);
    } else {
      const ofPngEncoding encoding = ofEncodePng(bgra.data(), width, height);
      if (!encoding.ok) {
        result.error = encoding.error;
      } else {
        // A companion with content is saved next to the PNG under the same timestamp name.
        std::vector<ofFileToSave> files{{".png", ofContentOf(encoding.png)}};
        if (companion.content) files.push_back({companion.extension, companion.content});
        const ofFileSaveResult file = ofSaveFilesNoReplace(folder, ofGetTimestampString(kNameFormat, when), files);
        result.saved = file.saved;
        result.path = file.path;
        result.error = file.error;
      }
    }
  } catch (const std::exception& exception) {
    result.error = exception.what();
  }
  // An unsaved picture keeps its pixels in the result.
  if (!result.saved) result.bgra = std::move(bgra);
  return result;
}

size_t pixelBytesOf(int width, int height) {
  // Non-positive sizes count 0 bytes, and finishLocked subtracts the same 0, so the count stays
  // balanced; 1920x1080 gives 8,294,400.
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

ofSnapshotQueue::ofSnapshotQueue(size_t pixelBytesInFlight) : pixelBytesLimit_(pixelBytesInFlight) {}

ofSnapshotQueue::~ofSnapshotQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobArrived_.notify_all();
  if (worker_.joinable()) worker_.join();
  // Results that takeFinished never collected are only logged here.
  for (const ofSnapshotResult& result : finished_) {
    if (!result.saved) ofLogError("ofSnapshotQueue") << "picture not saved at the end of the program: " << result.error;
  }
}

bool ofSnapshotQueue::startWorkerLocked() {
  if (worker_.joinable()) return true;
  try {
    // After a failed start, the next reserve or prepareBuffer tries again.
    worker_ = std::thread(&ofSnapshotQueue::work, this);
    return true;
  } catch (const std::system_error& error) {
    ofLogError("ofSnapshotQueue") << "no thread for saving, saving beside the drawing instead: " << error.what();
    return false;
  }
}

void ofSnapshotQueue::submit(std::vector<unsigned char> bgra, int width, int height, std::time_t when,
                             std::string folder) {
  // Reserves and fills back to back.
  fill(reserve(width, height, when, std::move(folder)), std::move(bgra));
}

bool ofSnapshotQueue::hasRoomFor(int width, int height) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // With nothing in flight, one picture always fits, even above the limit. With 8,294,400 bytes in
  // flight and a limit of 16,000,000, another 1920x1080 picture does not fit.
  return pixelBytesInFlight_ == 0 || pixelBytesInFlight_ + pixelBytesOf(width, height) <= pixelBytesLimit_;
}

ofSnapshotQueue::Ticket ofSnapshotQueue::reserve(int width, int height, std::time_t when, std::string folder,
                                                 ofSnapshotCompanion companion) {
  std::lock_guard<std::mutex> lock(mutex_);
  startWorkerLocked();
  // Tickets start at 1 and rise with each reservation.
  const Ticket ticket = ++lastTicket_;
  // Counted from the reservation rather than the fill, so pixels still being read back already
  // take room.
  pixelBytesInFlight_ += pixelBytesOf(width, height);
  pending_.push_back(Job{false, ticket, false, {}, width, height, when, std::move(folder), std::move(companion)});
  return ticket;
}

void ofSnapshotQueue::fill(Ticket ticket, std::vector<unsigned char> bgra) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (Job& job : pending_) {
    // Prepare jobs carry ticket 0 and are skipped; an unknown ticket fills nothing.
    if (job.prepareOnly || job.ticket != ticket) continue;
    job.bgra = std::move(bgra);
    job.filled = true;
    break;
  }
  if (!worker_.joinable()) {
    // Saves on this thread instead, including earlier reservations that are now ready.
    saveReadyInThisThreadLocked(lock);
    return;
  }
  lock.unlock();
  jobArrived_.notify_one();
}

// Without a worker the pictures are saved by whoever brings the pixels, still in their order.
void ofSnapshotQueue::saveReadyInThisThreadLocked(std::unique_lock<std::mutex>& lock) {
  while (frontReadyLocked()) {
    Job job = std::move(pending_.front());
    pending_.pop_front();
    // Prepare jobs are dropped here without allocating anything.
    if (job.prepareOnly) continue;
    // Unlocked while encoding and writing, so other threads can reserve and fill meanwhile.
    lock.unlock();
    ofSnapshotResult result = savePicture(job.bgra, job.width, job.height, job.when, job.folder, job.companion);
    lock.lock();
    finishLocked(job, std::move(result));
  }
  if (pending_.empty()) allDone_.notify_all();
}

void ofSnapshotQueue::finishLocked(Job& job, ofSnapshotResult result) {
  pixelBytesInFlight_ -= pixelBytesOf(job.width, job.height);
  // A failed picture's buffer stays in its result; at most 2 spares are kept.
  if (result.saved && spares_.size() < kSpareBuffers) spares_.push_back(std::move(job.bgra));
  finished_.push_back(std::move(result));
}

bool ofSnapshotQueue::frontReadyLocked() const {
  return !pending_.empty() && (pending_.front().prepareOnly || pending_.front().filled);
}

std::vector<unsigned char> ofSnapshotQueue::takeBuffer(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = spares_.begin(); it != spares_.end(); ++it) {
    // Only a buffer of exactly that size is reused; otherwise the caller gets an empty vector.
    if (it->size() != bytes) continue;
    std::vector<unsigned char> buffer = std::move(*it);
    spares_.erase(it);
    return buffer;
  }
  return {};
}

void ofSnapshotQueue::prepareBuffer(size_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!startWorkerLocked()) return;
  Job job{true, 0, false, {}, 0, 0, 0, {}, {}};
  // The size travels as a picture one pixel high: 8,294,400 bytes becomes width 2,073,600. Bytes
  // past a multiple of 4 are lost.
  job.width = static_cast<int>(bytes / 4);
  job.height = 1;
  // Not added to the bytes in flight, and never subtracted from them.
  pending_.push_back(std::move(job));
  lock.unlock();
  jobArrived_.notify_one();
}

void ofSnapshotQueue::recycle(std::vector<unsigned char> buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Empty buffers are not kept.
  if (spares_.size() < kSpareBuffers && !buffer.empty()) spares_.push_back(std::move(buffer));
}

std::vector<ofSnapshotResult> ofSnapshotQueue::takeFinished() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ofSnapshotResult> results;
  results.swap(finished_);
  return results;
}

void ofSnapshotQueue::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Also waits for a save in progress, whose job has already left pending_.
  allDone_.wait(lock, [this] { return pending_.empty() && !saving_; });
}

void ofSnapshotQueue::work() {
  // Encoding a large picture keeps a core busy for tens of milliseconds; on a machine with few
  // cores the performance must not queue behind it.
  ofLowerThisThreadPriority();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Stopping only ends the thread once the queue is empty: pictures still waiting, and those
    // whose pixels are still on their way, are saved.
    jobArrived_.wait(lock, [this] { return (stopping_ && pending_.empty()) || frontReadyLocked(); });
    // Reached only when stopping with an empty queue.
    if (pending_.empty()) return;
    Job job = std::move(pending_.front());
    pending_.pop_front();
    // saving_ covers the unlocked part, so waitIdle does not return while a picture is being
    // written.
    saving_ = true;
    lock.unlock();
    if (job.prepareOnly) {
      std::vector<unsigned char> buffer(static_cast<size_t>(job.width) * 4);
      lock.lock();
      // Allocated outside the lock, then added to the spares without the count limit that recycle
      // and finishLocked apply.
      spares_.push_back(std::move(buffer));
    } else {
      ofSnapshotResult result = savePicture(job.bgra, job.width, job.height, job.when, job.folder, job.companion);
      lock.lock();
      finishLocked(job, std::move(result));
    }
    saving_ = false;
    if (pending_.empty()) allDone_.notify_all();
  }
}
