/*
 * Runs the replayer on its own thread. submit queues command lists, the thread replays them in
 * order and swaps buffers after a frame-ending one, and used lists return to a small pool for
 * takeEmptyList. One mutex guards the queue and the flags. work_ wakes the thread, idle_ wakes
 * waitIdle, and frameInFlight_ is set by submit and cleared after the swap.
 */
#include "ofRenderThread.h"

#include <future>

#include "ofRenderContext.h"
#include "ofReplayer.h"
#include "ofThreadPriority.h"

namespace {

// Lists kept for reuse, so recording rarely allocates.
constexpr size_t kKeptLists = 4;

}  // namespace

ofRenderThread::~ofRenderThread() { stop(); }

std::string ofRenderThread::start(ContextMaker makeContext, std::function<void()> frameShown) {
  std::promise<std::string> started;
  std::future<std::string> verdict = started.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
    // Set before the thread starts, so a submit during startup is queued.
    running_ = true;
  }
  thread_ = std::thread([this, makeContext = std::move(makeContext), frameShown = std::move(frameShown),
                         started = std::move(started)]() mutable {
    ofLowerThisThreadPriority();
    std::string error;
    std::unique_ptr<ofRenderContext> context = makeContext(error);
    ofReplayer replayer;
    if (context) error = replayer.init();
    // start waits for this. A failed context or replayer setup ends the thread, and start joins it
    // and leaves the renderer not running.
    started.set_value(error);
    if (!error.empty()) return;

    for (;;) {
      Batch batch;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping ends the thread only once the queue is empty: nothing recorded is lost.
        if (queue_.empty()) break;
        batch = std::move(queue_.front());
        queue_.pop_front();
        // Keeps waitIdle from returning while this batch is replayed outside the lock.
        replaying_ = true;
      }
      replayer.replay(batch.commands);
      if (batch.endsFrame) context->swapBuffers();
      // Clearing keeps the list's capacity for the next recording.
      batch.commands.clear();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (emptyLists_.size() < kKeptLists) emptyLists_.push_back(std::move(batch.commands));
        replaying_ = false;
        if (queue_.empty()) idle_.notify_all();
      }
      if (batch.endsFrame) {
        frameInFlight_.store(false, std::memory_order_release);
        // Called outside the lock, after the flag is cleared.
        if (frameShown) frameShown();
      }
    }
    replayer.release();
    context.reset();
  });
  const std::string error = verdict.get();
  if (!error.empty()) {
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  return error;
}

void ofRenderThread::submit(ofCommandList commands, bool endsFrame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lists sent before start or after stop are dropped.
    if (!running_) return;
    if (endsFrame) frameInFlight_.store(true, std::memory_order_release);
    queue_.push_back(Batch{std::move(commands), endsFrame});
  }
  work_.notify_one();
}

ofCommandList ofRenderThread::takeEmptyList() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (emptyLists_.empty()) return {};
  ofCommandList list = std::move(emptyLists_.back());
  emptyLists_.pop_back();
  return list;
}

void ofRenderThread::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return !running_ || (queue_.empty() && !replaying_); });
}

void ofRenderThread::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    stopping_ = true;
  }
  work_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  // Wakes any waitIdle, which returns once running_ is false.
  running_ = false;
  frameInFlight_.store(false, std::memory_order_release);
  idle_.notify_all();
}
