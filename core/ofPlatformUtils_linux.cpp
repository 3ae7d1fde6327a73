#include "ofPlatformUtils.h"

#include <unistd.h>

#include <vector>

std::string ofExecutablePath() {
  // readlink does not say whether it truncated, so grow the buffer until the link fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

bool ofLocalTime(std::time_t when, std::tm& local) { return localtime_r(&when, &local) != nullptr; }
