#include "ofSnapshotQueue.h"

#include <exception>
#include <system_error>

#include "ofFileSaving.h"
#include "ofLog.h"
#include "ofPngEncoder.h"
#include "ofThreadPriority.h"
#include "ofUtils.h"

namespace {

size_t pixelBytesOf(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// Every failure becomes a result: the worker has nobody to throw to.
ofSnapshotResult savePicture(std::vector<unsigned char>& bgra, int width, int height, const std::string& folder,
                             const std::string& namePattern, std::time_t when,
                             std::unique_ptr<ofSnapshotCompanion>& companion) noexcept {
  ofSnapshotResult result;
  result.width = width;
  result.height = height;
  try {
    if (width <= 0 || height <= 0 || bgra.size() != pixelBytesOf(width, height)) {
      result.error = "the pixels do not fill a picture of " + std::to_string(width) + "x" + std::to_string(height);
    } else {
      const ofPngEncoding encoding = ofEncodePng(bgra.data(), width, height);
      if (!encoding.ok) {
        result.error = encoding.error;
      } else {
        std::vector<ofFileToSave> files{{".png", ofContentOf(encoding.png)}};
        if (companion && !companion->empty()) {
          const ofSnapshotCompanion& made = *companion;
          files.push_back({made.extension(), [&made](ofByteSink& out) { made.write(out); }});
        }
        const ofFileSaveResult file = ofSaveFilesNoReplace(folder, ofGetTimestampString(namePattern, when), files);
        result.saved = file.saved;
        result.path = file.path;
        result.paths = file.paths;
        result.error = file.error;
      }
    }
  } catch (const std::exception& exception) {
    result.error = exception.what();
  }
  if (!result.saved) {
    result.bgra = std::move(bgra);
    result.companion = std::move(companion);
  }
  return result;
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
  // Without a worker, the pixels still on their way are saved by whoever brings them.
  waitIdle();
  std::lock_guard<std::mutex> lock(mutex_);
  for (const ofSnapshotResult& result : finished_) {
    if (!result.saved) ofLogError("ofSnapshotQueue") << "picture not saved at the end of the program: " << result.error;
  }
}

bool ofSnapshotQueue::startWorkerLocked() {
  if (worker_.joinable()) return true;
  try {
    worker_ = std::thread(&ofSnapshotQueue::work, this);
    return true;
  } catch (const std::system_error& error) {
    ofLogError("ofSnapshotQueue") << "no thread for saving, saving beside the drawing instead: " << error.what();
    return false;
  }
}

void ofSnapshotQueue::prepareFor(const ofPixelSource& source) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    startWorkerLocked();
  }
  buffers_.prepare(pixelBytesOf(source.getPixelWidth(), source.getPixelHeight()));
}

std::optional<ofSnapshotQueue::Ticket> ofSnapshotQueue::save(const ofPixelSource& source, std::string folder,
                                                             std::string namePattern, std::time_t when,
                                                             const CompanionMaker& companion) {
  const int width = source.getPixelWidth();
  const int height = source.getPixelHeight();
  const size_t bytes = pixelBytesOf(width, height);
  Ticket ticket = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pixelBytesInFlight_ != 0 && pixelBytesInFlight_ + bytes > pixelBytesLimit_) return std::nullopt;
    startWorkerLocked();
    ticket = ++lastTicket_;
    pixelBytesInFlight_ += bytes;
    // Its place among the saves, and so the number its name may get, is taken now.
    pending_.push_back(Job{ticket, false, {}, width, height, std::move(folder), std::move(namePattern), when, {}});
  }
  // Made outside the lock: it is the caller's code. The job cannot start before its pixels,
  // which are asked for only below.
  if (companion) {
    std::unique_ptr<ofSnapshotCompanion> made = companion();
    std::lock_guard<std::mutex> lock(mutex_);
    pendingLocked(ticket)->companion = std::move(made);
  }
  source.readPixelsBGRA(buffers_.take(bytes),
                        [this, ticket](std::vector<unsigned char> pixels) { fill(ticket, std::move(pixels)); });
  return ticket;
}

ofSnapshotQueue::Job* ofSnapshotQueue::pendingLocked(Ticket ticket) {
  for (Job& job : pending_) {
    if (job.ticket == ticket) return &job;
  }
  return nullptr;
}

void ofSnapshotQueue::fill(Ticket ticket, std::vector<unsigned char> bgra) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (Job* job = pendingLocked(ticket)) {
    job->bgra = std::move(bgra);
    job->filled = true;
  }
  if (!worker_.joinable()) {
    saveInOrderLocked(lock, false);
    return;
  }
  lock.unlock();
  jobArrived_.notify_one();
}

bool ofSnapshotQueue::frontReadyLocked() const { return !pending_.empty() && pending_.front().filled; }

std::vector<ofSnapshotResult> ofSnapshotQueue::takeFinished() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ofSnapshotResult> results;
  results.swap(finished_);
  return results;
}

void ofSnapshotQueue::waitIdle() const {
  std::unique_lock<std::mutex> lock(mutex_);
  allDone_.wait(lock, [this] { return pending_.empty() && !saving_; });
}

void ofSnapshotQueue::work() {
  // Encoding a large picture keeps a core busy for tens of milliseconds; on a machine with few
  // cores the performance must not queue behind it.
  ofLowerThisThreadPriority();
  std::unique_lock<std::mutex> lock(mutex_);
  saveInOrderLocked(lock, true);
}

// Saves the pictures at the front whose pixels are there, in their order. The worker waits for
// more until it is stopped and nothing is left, pictures whose pixels are still on their way
// included; without a worker, whoever brought the pixels saves what is ready and goes on.
void ofSnapshotQueue::saveInOrderLocked(std::unique_lock<std::mutex>& lock, bool waitForMore) {
  for (;;) {
    if (waitForMore) jobArrived_.wait(lock, [this] { return (stopping_ && pending_.empty()) || frontReadyLocked(); });
    if (!frontReadyLocked()) return;
    Job job = std::move(pending_.front());
    pending_.pop_front();
    saving_ = true;
    lock.unlock();
    ofSnapshotResult result =
        savePicture(job.bgra, job.width, job.height, job.folder, job.namePattern, job.when, job.companion);
    result.ticket = job.ticket;
    // A failed picture's pixels went back with its result.
    if (result.saved) buffers_.giveBack(std::move(job.bgra));
    lock.lock();
    pixelBytesInFlight_ -= pixelBytesOf(job.width, job.height);
    finished_.push_back(std::move(result));
    saving_ = false;
    if (pending_.empty()) allDone_.notify_all();
  }
}
