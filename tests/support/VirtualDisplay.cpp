/*
 * Runs Xvfb with -displayfd, so the server picks a free display number and reports it through a
 * pipe. The constructor blocks until that number arrives. Input then goes through xdotool, and
 * screenshots are xwd dumps of the root window.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

// Xvfb -displayfd writes the display number it chose, and a line feed, once it is ready.
std::string readDisplayNumber(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  // Loops until a line feed arrives. A poll timeout or error just loops again, and the deadline
  // check then throws. Example: "1\n" gives "1", so the name becomes ":1".
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("Xvfb gave no display number within 10 s");
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A zero read means every write end is closed, which happens only once the constructor has
    // closed its own copy.
    if (n <= 0) throw std::runtime_error("Xvfb ended before it was ready (is xvfb installed?)");
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height, std::string scratchFolder)
    : Desktop(width, height, std::move(scratchFolder)) {
  int fds[2];
  // passedFd is the pipe's write end, the descriptor that -displayfd 3 refers to.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
  ChildOptions options;
  options.argv = {"Xvfb", "-displayfd", "3", "-screen", "0",
                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-br", "-noreset"};
  options.stderrPath = scratch_ + "/xvfb.log";
  options.passedFd = fds[1];
  try {
    server_ = std::make_unique<ChildProcess>(options);
    // Closed right after the start, so Xvfb's exit shows as end of file rather than as a 10 s
    // wait.
    close(fds[1]);
    name_ = ":" + readDisplayNumber(fds[0]);
  } catch (...) {
    close(fds[0]);
    throw;
  }
  close(fds[0]);
}

bool VirtualDisplay::press(int x, int y, int button, std::string& error) {
  return xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", std::to_string(button)}, error);
}

bool VirtualDisplay::moveTo(int x, int y, std::string& error) {
  return xdotool({"mousemove", std::to_string(x), std::to_string(y)}, error);
}

bool VirtualDisplay::release(int button, std::string& error) {
  return xdotool({"mouseup", std::to_string(button)}, error);
}

bool VirtualDisplay::keys(const std::vector<std::string>& keyNames, std::string& error) {
  std::vector<std::string> args = {"key"};
  args.insert(args.end(), keyNames.begin(), keyNames.end());
  return xdotool(args, error);
}

Picture VirtualDisplay::screenshot(pid_t) { return xwd({"-root"}); }

void VirtualDisplay::kill() { server_->kill(); }
