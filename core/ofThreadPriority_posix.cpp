#include "ofThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Nice values are per thread on Linux, and threads started later by this one (a renderer's
// worker threads) inherit them.
void setThisThreadNice(int nice) { setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice); }

// Below JACK's own realtime threads (its default is 10 above the lowest of SCHED_FIFO), so the
// MIDI thread never holds up the server's process cycle.
constexpr int kRealtimePriority = 5;
constexpr int kLowNice = 10;
constexpr int kHighNice = -5;

}  // namespace

void ofLowerThisThreadPriority() { setThisThreadNice(kLowNice); }

void ofRaiseThisThreadPriority() {
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return;
  setThisThreadNice(kHighNice);
}
