#include <io.h>

#include <cerrno>
#include <climits>

#include "ofConsoleOutput.h"

// The C runtime's own descriptor call keeps the stream's text mode, so a line ends as every
// other console line does.
void ofWriteToConsole(ofConsoleStream stream, const std::string& text) {
  const int fd = stream == ofConsoleStream::error ? 2 : 1;
  size_t done = 0;
  while (done < text.size()) {
    const size_t chunk = text.size() - done < INT_MAX ? text.size() - done : INT_MAX;
    const int n = _write(fd, text.data() + done, static_cast<unsigned int>(chunk));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}
