#include "ofLog.h"

#include <cstdio>
#include <mutex>

namespace {

const char* levelName(ofLogLevel level) {
  switch (level) {
    case OF_LOG_VERBOSE: return "verbose";
    case OF_LOG_NOTICE: return "notice ";
    case OF_LOG_WARNING: return "warning";
    case OF_LOG_ERROR: return " error ";
    case OF_LOG_FATAL_ERROR: return " fatal ";
    case OF_LOG_SILENT: break;
  }
  return "";
}

constexpr ofLogLevel kThreshold = OF_LOG_NOTICE;

std::mutex& consoleMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message) {
  std::string line = "[";
  line += levelName(level);
  line += "] ";
  if (!module.empty()) {
    line += module;
    line += ": ";
  }
  line += message;
  return line;
}

void ofLog(ofLogLevel level, const std::string& module, const std::string& message) {
  if (level < kThreshold || level >= OF_LOG_SILENT) return;
  const std::string line = ofFormatLogLine(level, module, message) + "\n";
  FILE* stream = level >= OF_LOG_ERROR ? stderr : stdout;
  // Whole lines, flushed at once: lines from the MIDI sender and the loop never interleave,
  // and a test reading a pipe sees each line as soon as it is logged.
  std::lock_guard<std::mutex> lock(consoleMutex());
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

ofLogStream::ofLogStream(ofLogLevel level, std::string module) : level_(level), module_(std::move(module)) {}

ofLogStream::~ofLogStream() { ofLog(level_, module_, message_.str()); }
