#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "ofEndAtOnce.h"
#include "ofLog.h"
#include "ofSessionEnd.h"
#include "ofTemporaryFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

// GNU timeout signals the program and then its process group; a closing terminal's SIGHUP comes
// from the kernel and from the shell. The same signal again this soon is the same request.
constexpr auto kSameRequest = std::chrono::milliseconds(500);
// Enough for the note-offs to reach the receivers, one or two MIDI cycles.
constexpr auto kNoteOffBound = std::chrono::milliseconds(200);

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
  ofRunEndAtOnceSteps(kNoteOffBound);
  const int removed = ofRemoveTemporariesInFlight();
  ofLogError("ofSessionEnd") << signalName(signal) << " while ending: ending at once"
                             << (removed > 0 ? ", the saves in flight are lost" : "");
  ofFlushLog();
  _exit(128 + signal);
}

void watch(sigset_t set) {
  int request = 0;
  Clock::time_point requestedAt;
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    const Clock::time_point now = Clock::now();
    if (endRequested.exchange(true)) {
      if (signal == request && now - requestedAt < kSameRequest) continue;
      endAtOnce(signal);
    }
    request = signal;
    requestedAt = now;
    ofLogNotice("ofSessionEnd") << "ending on " << signalName(signal);
    std::lock_guard<std::mutex> lock(waker().mutex);
    if (waker().wake) waker().wake();
  }
}

}  // namespace

void ofWatchSessionEnd() {
  // A console that has gone (`midicanvas | head` once head has ended, a closed terminal's
  // `| tee`) is no reason to end: its writes fail instead, and the console output stops there.
  signal(SIGPIPE, SIG_IGN);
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
