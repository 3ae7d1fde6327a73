#include <unistd.h>

#include <cerrno>

#include "ofConsoleOutput.h"

void ofWriteToConsole(ofConsoleStream stream, const std::string& text) {
  const int fd = stream == ofConsoleStream::error ? STDERR_FILENO : STDOUT_FILENO;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}
