#pragma once
// Console logging: one line per message, "[level  ] module: message".
// Threshold is notice. Verbose, notice and warning lines go to standard output,
// error and fatal lines to standard error. Safe to call from any thread.
#include <sstream>
#include <string>

enum ofLogLevel {
  OF_LOG_VERBOSE,
  OF_LOG_NOTICE,
  OF_LOG_WARNING,
  OF_LOG_ERROR,
  OF_LOG_FATAL_ERROR,
  OF_LOG_SILENT
};

// The whole line as it is printed, without the line feed.
std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message);

void ofLog(ofLogLevel level, const std::string& module, const std::string& message);

// Collects `<<` pieces and logs them as one line when it goes out of scope.
class ofLogStream {
public:
  ofLogStream(ofLogLevel level, std::string module);
  ~ofLogStream();
  ofLogStream(const ofLogStream&) = delete;
  ofLogStream& operator=(const ofLogStream&) = delete;

  template <typename T>
  ofLogStream& operator<<(const T& value) {
    message_ << value;
    return *this;
  }

private:
  ofLogLevel level_;
  std::string module_;
  std::ostringstream message_;
};

inline ofLogStream ofLogVerbose(const std::string& module = "") { return {OF_LOG_VERBOSE, module}; }
inline ofLogStream ofLogNotice(const std::string& module = "") { return {OF_LOG_NOTICE, module}; }
inline ofLogStream ofLogWarning(const std::string& module = "") { return {OF_LOG_WARNING, module}; }
inline ofLogStream ofLogError(const std::string& module = "") { return {OF_LOG_ERROR, module}; }
inline ofLogStream ofLogFatalError(const std::string& module = "") { return {OF_LOG_FATAL_ERROR, module}; }
