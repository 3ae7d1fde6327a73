#include "ofLog.h"

#include "ofConsoleOutput.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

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
// Lines waiting for the console: far more than a burst of the program's own lines.
constexpr std::size_t kQueuedLines = 1024;
// How long the end of the program, or a test, waits for a console that takes no line.
constexpr std::chrono::seconds kConsoleWait{1};

// The console's writer. Made on the first line and never destroyed: lines logged by the
// destructors of other static objects, after the end-of-program flush, still find it, and a
// writer stuck on a console that does not read can be left behind when the program ends.
class ConsoleWriter {
public:
  ConsoleWriter() {
    try {
      thread_ = std::thread(&ConsoleWriter::run, this);
    } catch (const std::system_error&) {
      // No thread: each line is written by whoever logs it, as if the queue were not there.
    }
  }

  void log(ofConsoleStream stream, std::string line) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
      ofWriteToConsole(stream, line);
      return;
    }
    if (queue_.size() < kQueuedLines) {
      queue_.push_back(Entry{stream, std::move(line), 0});
      ++queued_;
    } else if (queue_.back().lost > 0) {
      ++queue_.back().lost;
    } else {
      // One entry past the bound stands for every line lost until the console reads again.
      queue_.push_back(Entry{ofConsoleStream::output, {}, 1});
      ++queued_;
    }
    const std::uint64_t mine = queued_;
    const bool ending = ending_;
    lock.unlock();
    lineQueued_.notify_one();
    // Once the program is ending, nobody else waits for the lines logged by the destructors
    // that run after the flush: each waits for its own, unless the console has stopped.
    if (ending) waitUntilWritten(mine);
  }

  bool flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t target = queued_;
    lock.unlock();
    return waitUntilWritten(target);
  }

  // From here on a line logged on any thread waits for itself, as nothing else would.
  void endOfProgram() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    flush();
  }

private:
  struct Entry {
    ofConsoleStream stream;
    std::string line;
    std::uint64_t lost;  // > 0: not a line, the count of lines that found the queue full
  };

  bool waitUntilWritten(std::uint64_t target) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stalled_ && written_ < target) return false;
    const bool done = lineWritten_.wait_for(lock, kConsoleWait, [&] { return written_ >= target; });
    // A console that took nothing for so long is not waited for again until it reads.
    if (!done) stalled_ = true;
    return done;
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      lineQueued_.wait(lock, [this] { return !queue_.empty(); });
      Entry entry = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      if (entry.lost > 0) {
        entry.line = ofFormatLogLine(OF_LOG_WARNING, "",
                                     std::to_string(entry.lost) + " log lines lost: the console is not reading") +
                     "\n";
      }
      // Line by line, unbuffered: a test reading a pipe sees each line as soon as it is written,
      // and lines to standard output and standard error keep their order on a terminal.
      ofWriteToConsole(entry.stream, entry.line);
      lock.lock();
      ++written_;
      stalled_ = false;
      lineWritten_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable lineQueued_;
  std::condition_variable lineWritten_;
  std::deque<Entry> queue_;
  std::uint64_t queued_ = 0;
  std::uint64_t written_ = 0;
  bool stalled_ = false;
  bool ending_ = false;
  std::thread thread_;
};

ConsoleWriter& consoleWriter() {
  static ConsoleWriter& writer = [] () -> ConsoleWriter& {
    ConsoleWriter* made = new ConsoleWriter;
    // Whatever runs after this at the end (destructors of static objects made before the first
    // line) finds ending_ set, and each of its lines waits for itself.
    std::atexit([] { consoleWriter().endOfProgram(); });
    return *made;
  }();
  return writer;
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
  consoleWriter().log(level >= OF_LOG_ERROR ? ofConsoleStream::error : ofConsoleStream::output, ofFormatLogLine(level, module, message) + "\n");
}

bool ofFlushLog() { return consoleWriter().flush(); }

ofLogStream::ofLogStream(ofLogLevel level, std::string module) : level_(level), module_(std::move(module)) {}

ofLogStream::~ofLogStream() { ofLog(level_, module_, message_.str()); }
