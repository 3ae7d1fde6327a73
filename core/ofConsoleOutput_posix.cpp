#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "ofConsoleOutput.h"

namespace {

// Standard output and standard error: set once a write finds nobody reading any more (a pipe
// whose reader has ended). Nothing written there can arrive again.
std::atomic<bool> gone[2];

}  // namespace

void ofWriteToConsole(ofConsoleStream stream, const std::string& text) {
  const bool error = stream == ofConsoleStream::error;
  const int fd = error ? STDERR_FILENO : STDOUT_FILENO;
  if (gone[error].load(std::memory_order_relaxed)) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EPIPE) {
      gone[error].store(true, std::memory_order_relaxed);
      return;
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}
