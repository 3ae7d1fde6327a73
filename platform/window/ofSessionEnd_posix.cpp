/*
 * Turns SIGTERM, SIGHUP and SIGINT into a request to end the program. They are blocked in the
 * calling thread and in any thread it starts afterwards, and a detached thread takes them with
 * sigwait. The first one sets a flag the loop polls and calls the registered waker. A second one,
 * while ending, removes the temporaries of saves in flight and exits at once.
 */
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "ofLog.h"
#include "ofSessionEnd.h"
#include "ofTemporaryFiles.h"

namespace {

std::atomic<bool> endRequested{false};

// Never destroyed: a signal may come while the program's statics go away.
struct Waker {
  std::mutex mutex;
  void (*wake)() = nullptr;
};
Waker& waker() {
  static Waker* const instance = new Waker;
  return *instance;
}

sigset_t sessionSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGINT);
  return set;
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "a signal";
  }
}

[[noreturn]] void endAtOnce(int signal) {
  const int removed = ofRemoveTemporariesInFlight();
  ofLogError("ofSessionEnd") << signalName(signal) << " while ending: ending at once"
                             << (removed > 0 ? ", the saves in flight are lost" : "");
  ofFlushLog();
  // A signal's end shows as 128 plus its number, as a shell reports it: SIGTERM, 15 on Linux,
  // gives 143.
  _exit(128 + signal);
}

void watch(sigset_t set) {
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    // The exchange makes the first signal the only one that asks for an orderly end; any later
    // one, of whichever kind, ends at once.
    if (endRequested.exchange(true)) endAtOnce(signal);
    ofLogNotice("ofSessionEnd") << "ending on " << signalName(signal);
    // Taken under the lock, so a waker that ofSetSessionEndWaker is replacing or clearing is never
    // called half-set.
    std::lock_guard<std::mutex> lock(waker().mutex);
    if (waker().wake) waker().wake();
  }
}

}  // namespace

void ofWatchSessionEnd() {
  const sigset_t set = sessionSignals();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr)) {
    ofLogError("ofSessionEnd") << "couldn't take the signals that end the program: " << std::strerror(error);
    return;
  }
  try {
    // Detached: it waits for signals until the process ends.
    std::thread(watch, set).detach();
  } catch (const std::system_error& error) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ofLogError("ofSessionEnd") << "couldn't watch the signals that end the program: " << error.what();
  }
}

bool ofSessionEndRequested() { return endRequested.load(); }

void ofSetSessionEndWaker(void (*wake)()) {
  std::lock_guard<std::mutex> lock(waker().mutex);
  waker().wake = wake;
}

void ofSessionEnded() {}

void ofWatchWindowSessionEnd(GLFWwindow*, void (*)()) {}
