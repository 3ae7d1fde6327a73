#pragma once
// Runs on the render thread; made, fed and stopped on the event thread.
// The render thread: it owns the GL context and replays recorded command lists (ofRecorder.h)
// in the order they were submitted. A list that ends a frame is presented, and the frame lasts
// one display refresh (ofFramePacer.h); then the thread says the frame is shown, so the event
// thread can record the next one. At most one frame is in flight, so drawing adds no latency
// of its own, and the event thread never waits on the GPU.
//
// A frame costs what it changes (ofFrameDamage.h): one that equals the frame on the screen is
// neither drawn nor presented; where the swap does not wait for the display and the context
// can copy a part of the back buffer to the window, only the changed rectangle is redrawn and
// copied, and the back buffer keeps the whole picture. Where the display paces the swap (its
// back buffer is undefined after each one) or the context cannot copy a part, a changed frame
// is drawn whole and swapped.
//
// It runs below normal priority: a software renderer takes every core it can, and the threads
// that carry input and MIDI must win against it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofDrawCommands.h"
#include "ofPresentCounts.h"
#include "ofRecorder.h"

class ofRenderContext;

class ofRenderThread final : public ofCommandReceiver {
public:
  // Made on the render thread; null with `error` when no context can be had.
  using ContextMaker = std::function<std::unique_ptr<ofRenderContext>(std::string& error)>;

  ofRenderThread() = default;
  ~ofRenderThread();
  ofRenderThread(const ofRenderThread&) = delete;
  ofRenderThread& operator=(const ofRenderThread&) = delete;

  // Starts the thread and waits until it has its context and has checked that it can draw.
  // `frameShown` runs on the render thread after each frame's swap. Returns "" when the
  // thread is drawing, else why it cannot (the thread has then ended).
  std::string start(ContextMaker makeContext, std::function<void()> frameShown);

  void submit(ofCommandList commands, bool endsFrame) override;
  ofCommandList takeEmptyList() override;
  // True from the submission of a frame until it has been shown.
  bool frameInFlight() const { return frameInFlight_.load(std::memory_order_acquire); }
  void waitIdle() override;
  // The refresh rate of the monitor the window is on; 0 when the monitor does not say.
  void setRefreshRate(int hertz) { refreshRate_.store(hertz, std::memory_order_relaxed); }
  // The window lost what it showed (another window uncovered it): the next frame presents the
  // whole window, whatever it changes.
  void presentAgain() { presentAgain_.store(true, std::memory_order_relaxed); }

  ofPresentCounts presentCounts() const {
    return {wholePresents_.load(std::memory_order_relaxed), regionPresents_.load(std::memory_order_relaxed)};
  }
  // Replays what is still queued, deletes the GL objects, releases the context and ends the
  // thread; a thread that has given itself up is left behind instead. Safe to call more than once.
  void stop();
  // Called on the render thread, which has lost its display and stays where it is for good:
  // nothing waits for it from now on, and nothing is given to it.
  void giveUp();

private:
  struct Batch {
    ofCommandList commands;
    bool endsFrame;
  };

  void run(ContextMaker makeContext, std::function<void()> frameShown);

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<Batch> queue_;
  std::vector<ofCommandList> emptyLists_;
  bool replaying_ = false;
  bool stopping_ = false;
  bool running_ = false;
  bool ended_ = false;     // the thread has returned
  bool givenUp_ = false;   // the thread will never return
  std::atomic<bool> frameInFlight_{false};
  std::atomic<int> refreshRate_{0};
  std::atomic<bool> presentAgain_{false};
  std::atomic<unsigned long> wholePresents_{0};
  std::atomic<unsigned long> regionPresents_{0};
  std::thread thread_;
};
