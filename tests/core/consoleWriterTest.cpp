// Logging never waits for the console: a program logging into a pipe that nobody reads goes
// on at once, the lines that did not fit are counted in their place, and the end of the
// program neither waits long for such a console nor loses the last lines of one that reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "snapshotFixtures.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFloodLines = 3000;

// A named pipe whose buffer is full: whoever writes into it next waits until it is read.
class FullPipe {
public:
  explicit FullPipe(const std::string& path) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
    readEnd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const int writeEnd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (readEnd_ < 0 || writeEnd < 0) throw std::runtime_error("open " + path);
    // Down to single bytes, so that not even a short line fits.
    for (size_t chunk = 4096; chunk > 0;) {
      const std::string filler(chunk, 'x');
      const ssize_t n = write(writeEnd, filler.data(), filler.size());
      if (n > 0) fillerBytes_ += static_cast<size_t>(n);
      else chunk /= 2;
    }
    close(writeEnd);
  }
  ~FullPipe() { close(readEnd_); }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;
  const std::string& path() const { return path_; }

  // Everything written after the filler, until every writer has closed the pipe.
  std::string readPastTheFiller(std::chrono::milliseconds timeout) {
    std::string all;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char chunk[65536];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd readable{readEnd_, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      const ssize_t n = read(readEnd_, chunk, sizeof chunk);
      if (n == 0) break;
      if (n > 0) all.append(chunk, static_cast<size_t>(n));
    }
    return all.size() < fillerBytes_ ? std::string() : all.substr(fillerBytes_);
  }

private:
  std::string path_;
  int readEnd_ = -1;
  size_t fillerBytes_ = 0;
};

// What the program writes to descriptor 3, waiting at most `timeout` for it.
std::string readSignal(int fd, std::chrono::milliseconds timeout) {
  pollfd readable{fd, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(timeout.count())) <= 0) return "";
  char text[64];
  const ssize_t n = read(fd, text, sizeof text);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : "";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ChildOptions logProgram(std::vector<std::string> arguments, const std::string& out, const std::string& err = "",
                        int passedFd = -1) {
  ChildOptions options;
  options.argv = {LOG_PROGRAM};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.stdoutPath = out;
  options.stderrPath = err;
  options.passedFd = passedFd;
  return options;
}

TEST(ConsoleWriter, AConsoleThatDoesNotReadHoldsUpNoLineAndTheLostOnesAreCountedInTheirPlace) {
  ScratchFolder scratch;
  FullPipe console(scratch / "console");
  int signal[2];
  ASSERT_EQ(pipe(signal), 0);
  ChildProcess program(logProgram({"flood", std::to_string(kFloodLines)}, console.path(), "", signal[1]));
  close(signal[1]);
  const std::string logged = readSignal(signal[0], 10s);
  close(signal[0]);
  EXPECT_EQ(logged, "logged\n") << "logging waited for the console";

  const std::vector<std::string> lines = linesOf(console.readPastTheFiller(20s));
  const ExitStatus status = program.waitForExit(10s);
  EXPECT_EQ(status.code, 0) << status.describe();
  ASSERT_GE(lines.size(), 3u);
  // The lines before the loss, in order; the count of the lost ones; then the line logged once
  // the console read again.
  const size_t kept = lines.size() - 2;
  for (size_t i = 0; i < kept; ++i) ASSERT_EQ(lines[i], "[notice ] line " + std::to_string(i));
  EXPECT_LT(kept, static_cast<size_t>(kFloodLines)) << "the queue is bounded";
  EXPECT_EQ(lines[kept],
            "[warning] " + std::to_string(kFloodLines - kept) + " log lines lost: the console is not reading");
  EXPECT_EQ(lines[kept + 1], "[notice ] after the flood");
}

TEST(ConsoleWriter, TheProgramEndsAtOnceWhenTheConsoleDoesNotRead) {
  ScratchFolder scratch;
  FullPipe console(scratch / "console");
  ChildProcess program(logProgram({"one"}, console.path()));
  const ExitStatus status = program.waitForExit(10s);
  EXPECT_TRUE(status.exited) << status.describe();
  EXPECT_EQ(status.code, 0);
}

TEST(ConsoleWriter, TheLastLinesAreWrittenBeforeTheProgramEnds) {
  ScratchFolder scratch;
  ChildProcess program(logProgram({"ending"}, scratch / "out", scratch / "err"));
  const ExitStatus status = program.waitForExit(10s);
  EXPECT_EQ(status.code, 3) << status.describe();
  EXPECT_EQ(readFile(scratch / "out"), "[notice ] main\n");
  EXPECT_EQ(readFile(scratch / "err"),
            "[ error ] ending: exit\n"
            "[ error ] ending: made after the first line destroyed\n"
            "[ error ] ending: made before the first line destroyed\n");
}

}  // namespace
