#include "ofRenderThread.h"

#include <future>

#include "ofFrameDamage.h"
#include "ofFramePacer.h"
#include "ofRenderContext.h"
#include "ofReplayer.h"
#include "ofThreadPriority.h"

namespace {

// Lists kept for reuse, so recording rarely allocates.
constexpr size_t kKeptLists = 4;

// For a monitor that does not say.
constexpr int kUsualRefreshRate = 60;

// Replays frames and presents what they change, one frame a refresh.
class FramePresenter {
public:
  FramePresenter(ofRenderContext& context, ofReplayer& replayer)
      : context_(context), replayer_(replayer), pacer_(ofFrameClock::steady()) {}

  void replayBetweenFrames(ofCommandList& commands) {
    damage_.noteBetweenFrames(commands);
    replayer_.replay(commands);
  }

  ofFramePlan::Kind replayFrame(ofCommandList& commands, int refreshRate, bool presentAgain) {
    pacer_.setRefreshInterval(std::chrono::nanoseconds(1000000000) / (refreshRate > 0 ? refreshRate : kUsualRefreshRate));
    if (presentAgain) damage_.forgetScreen();
    // Once the swap is known not to wait for the display, a copy of the changed part paces no
    // worse, and the back buffer then keeps the picture; what it held after the swaps is
    // undefined, so the first copy is of a whole frame. The copy never waits for the display:
    // once the pacer measures the swap again (a new refresh rate) or finds that it waits,
    // frames are swapped whole again, and each swap is timed.
    const bool unpaced = pacer_.swapKind() == ofFramePacer::SwapKind::Unpaced;
    if (!copying_ && unpaced && context_.canPresentRegion()) {
      copying_ = true;
      damage_.forgetScreen();
    }
    if (copying_ && !unpaced) copying_ = false;
    ofFramePlan plan = damage_.planFrame(commands);
    if (plan.kind == ofFramePlan::Region && !copying_) plan.kind = ofFramePlan::Whole;

    ofWindowPass pass;
    if (plan.kind == ofFramePlan::Unchanged) pass.kind = ofWindowPass::None;
    if (plan.kind == ofFramePlan::Region) pass = {ofWindowPass::Clipped, plan.region, plan.height};
    replayer_.replay(commands, pass);

    if (plan.kind == ofFramePlan::Unchanged) return plan.kind;
    if (copying_) {
      const ofPixelRect& r = plan.region;
      context_.presentRegion(r.left, plan.height - r.bottom, r.right - r.left, r.bottom - r.top);
    } else {
      replayer_.finish();
      pacer_.swap([this] { context_.swapBuffers(); });
    }
    return plan.kind;
  }

  void endFrame() { pacer_.endFrame(); }

private:
  ofRenderContext& context_;
  ofReplayer& replayer_;
  ofFramePacer pacer_;
  ofFrameDamage damage_;
  bool copying_ = false;
};

}  // namespace

ofRenderThread::~ofRenderThread() { stop(); }

std::string ofRenderThread::start(ContextMaker makeContext, std::function<void()> frameShown) {
  std::promise<std::string> started;
  std::future<std::string> verdict = started.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
    running_ = true;
    ended_ = false;
    givenUp_ = false;
  }
  thread_ = std::thread([this, makeContext = std::move(makeContext), frameShown = std::move(frameShown),
                         started = std::move(started)]() mutable {
    ofLowerThisThreadPriority();
    std::string error;
    std::unique_ptr<ofRenderContext> context = makeContext(error);
    ofReplayer replayer;
    if (context) error = replayer.init();
    started.set_value(error);
    if (!error.empty()) return;
    FramePresenter presenter(*context, replayer);

    for (;;) {
      Batch batch;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping ends the thread only once the queue is empty: nothing recorded is lost.
        if (queue_.empty()) break;
        batch = std::move(queue_.front());
        queue_.pop_front();
        replaying_ = true;
      }
      if (batch.endsFrame) {
        const ofFramePlan::Kind presented = presenter.replayFrame(
            batch.commands, refreshRate_.load(std::memory_order_relaxed), presentAgain_.exchange(false));
        if (presented == ofFramePlan::Whole) wholePresents_.fetch_add(1, std::memory_order_relaxed);
        if (presented == ofFramePlan::Region) regionPresents_.fetch_add(1, std::memory_order_relaxed);
      } else {
        presenter.replayBetweenFrames(batch.commands);
      }
      batch.commands.clear();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (emptyLists_.size() < kKeptLists) emptyLists_.push_back(std::move(batch.commands));
        replaying_ = false;
        if (queue_.empty()) idle_.notify_all();
      }
      if (batch.endsFrame) {
        // The event thread records the next frame at the start of the next refresh, with all
        // the input that came until then.
        presenter.endFrame();
        frameInFlight_.store(false, std::memory_order_release);
        if (frameShown) frameShown();
      }
    }
    replayer.release();
    context.reset();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    idle_.notify_all();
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
  std::unique_lock<std::mutex> lock(mutex_);
  if (!thread_.joinable()) return;
  stopping_ = true;
  work_.notify_one();
  // Releasing the context talks to the display, which may be found lost only now.
  idle_.wait(lock, [this] { return ended_ || givenUp_; });
  const bool ended = ended_;
  running_ = false;
  frameInFlight_.store(false, std::memory_order_release);
  idle_.notify_all();
  lock.unlock();
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void ofRenderThread::giveUp() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    givenUp_ = true;
    running_ = false;
    frameInFlight_.store(false, std::memory_order_release);
  }
  idle_.notify_all();
}
