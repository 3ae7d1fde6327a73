#pragma once
// Console logging: one line per message, "[level  ] module: message".
// Threshold is notice. Verbose, notice and warning lines go to standard output,
// error and fatal lines to standard error. Safe to call from any thread.
//
// Logging never waits for the console: a line goes into a bounded queue, and a writer thread
// of its own writes the lines in the order they were logged, each flushed at once. A console
// that does not read (a terminal paused with Ctrl+S, a pipe nobody reads) fills the queue;
// the lines past its bound are counted, and where they would have been the writer says
// "[warning] N log lines lost: the console is not reading". When the program ends, what is
// queued is written, waiting at most a second for a console that does not read.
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

// Waits until every line logged before the call has been written: true when they were, false
// when the console took none of them for a second. For tests that read the console, and the
// end of the program.
bool ofFlushLog();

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
