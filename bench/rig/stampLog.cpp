/*
 * StampLog sizes both buffers up front, so drag() and frame(), called from the program's hooks,
 * only store a value, and stamps beyond capacity are counted in dropped_ instead. write() puts out
 * one text line per stamp, and readStamps parses the same three line forms back into Stamps.
 */
#include "stampLog.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "monotonicClock.h"

StampLog::StampLog(std::size_t dragCapacity, std::size_t frameCapacity)
    : drags_(dragCapacity), frames_(frameCapacity) {}

void StampLog::drag(int bend) {
  const int64_t now = monotonicNanos();
  if (dragCount_ == drags_.size()) {
    ++dropped_;
    return;
  }
  drags_[dragCount_++] = {bend, now};
}

void StampLog::frame() {
  const int64_t now = monotonicNanos();
  if (frameCount_ == frames_.size()) {
    ++dropped_;
    return;
  }
  frames_[frameCount_++] = now;
}

bool StampLog::write(const std::string& path, std::string& error) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    error = "couldn't write " + path + ": " + std::strerror(errno);
    return false;
  }
  for (std::size_t i = 0; i < dragCount_; ++i) std::fprintf(file, "drag %d %" PRId64 "\n", drags_[i].bend, drags_[i].at);
  for (std::size_t i = 0; i < frameCount_; ++i) std::fprintf(file, "frame %" PRId64 "\n", frames_[i]);
  if (dropped_ > 0) std::fprintf(file, "dropped %zu\n", dropped_);
  // ferror is sampled before fclose, because fclose can also fail while flushing buffered lines;
  // either failure reports the path with errno.
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    error = "couldn't write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool readStamps(const std::string& path, Stamps& stamps, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    error = "no stamps in " + path + ": " + std::strerror(errno);
    return false;
  }
  // Stamps is reset first, so a failed read leaves only what was parsed before the bad line.
  stamps = {};
  char line[128];
  int lineNumber = 0;
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, file) != nullptr) {
    ++lineNumber;
    TimedBend drag{};
    int64_t at = 0;
    std::size_t count = 0;
    if (std::sscanf(line, "drag %d %" SCNd64, &drag.bend, &drag.at) == 2) {
      stamps.drags.push_back(drag);
    } else if (std::sscanf(line, "frame %" SCNd64, &at) == 1) {
      stamps.frames.push_back(at);
    } else if (std::sscanf(line, "dropped %zu", &count) == 1) {
      stamps.dropped = count;
    } else {
      error = path + ":" + std::to_string(lineNumber) + ": not a stamp";
      ok = false;
    }
  }
  std::fclose(file);
  return ok;
}

std::string stampFileFromEnvironment() {
  const char* path = std::getenv(kStampFileVariable);
  // An unset variable gives an empty path, which makes a StampedApp skip writing its stamps.
  return path ? path : "";
}
