#pragma once
// Any thread.
// Which thread a group of calls belongs to, checked in debug builds: a call from another
// thread would race with the owner's, silently and only now and then, so it fails at once
// instead, with one line on standard error that names the call and the thread it belongs to,
// then abort(). The owner is the thread that binds it (a class binds its creating thread), or
// else the first thread whose call is checked. With NDEBUG nothing is checked.
#include <atomic>
#include <thread>

class ofThreadOwner {
public:
  // `threadName` as the failure names it, e.g. "the event thread".
  explicit ofThreadOwner(const char* threadName) : threadName_(threadName) {}
  ofThreadOwner(const ofThreadOwner&) = delete;
  ofThreadOwner& operator=(const ofThreadOwner&) = delete;

  // The calling thread owns it from now on.
  void bindToThisThread() { owner_.store(std::this_thread::get_id(), std::memory_order_relaxed); }

  // Returns when the calling thread is the owner, or becomes it as the first one checked;
  // otherwise says so and aborts. Use OF_CHECK_THREAD, which is compiled away with NDEBUG.
  void check(const char* call) const {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id owner = owner_.load(std::memory_order_relaxed);
    // Unbound: the first thread to get here owns it; `owner` is then whoever did.
    if (owner == std::thread::id() && owner_.compare_exchange_strong(owner, self, std::memory_order_relaxed)) return;
    if (owner != self) failOnWrongThread(call);
  }

private:
  [[noreturn]] void failOnWrongThread(const char* call) const;

  const char* threadName_;
  mutable std::atomic<std::thread::id> owner_{std::thread::id()};
};

#ifdef NDEBUG
#define OF_CHECK_THREAD(owner, call) ((void)0)
#else
#define OF_CHECK_THREAD(owner, call) (owner).check(call)
#endif
