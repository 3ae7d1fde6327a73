#include "VirtualDisplay.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kToolTimeout = std::chrono::seconds(10);

// Xvfb -displayfd writes the display number it chose, and a line feed, once it is ready.
std::string readDisplayNumber(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("Xvfb gave no display number within 10 s");
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("Xvfb ended before it was ready (is xvfb installed?)");
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height, std::string scratchFolder)
    : width_(width), height_(height), scratch_(std::move(scratchFolder)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
  ChildOptions options;
  options.argv = {"Xvfb", "-displayfd", "3", "-screen", "0",
                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-br", "-noreset"};
  options.stderrPath = scratch_ + "/xvfb.log";
  options.passedFd = fds[1];
  try {
    server_ = std::make_unique<ChildProcess>(options);
    close(fds[1]);
    name_ = ":" + readDisplayNumber(fds[0]);
  } catch (...) {
    close(fds[0]);
    throw;
  }
  close(fds[0]);
}

bool VirtualDisplay::xdotool(const std::vector<std::string>& args, std::string& error) {
  ChildOptions options;
  options.argv = {"xdotool"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.setVariables = {{"DISPLAY", name_}};
  options.stderrPath = scratch_ + "/xdotool.log";
  const ExitStatus status = runToEnd(options, kToolTimeout);
  if (status.exited && status.code == 0) return true;
  error = "xdotool: " + status.describe();
  return false;
}

Picture VirtualDisplay::screenshot() {
  ChildOptions options;
  options.argv = {"xwd", "-root", "-silent", "-display", name_};
  options.stdoutPath = scratch_ + "/screen.xwd";
  const ExitStatus status = runToEnd(options, kToolTimeout);
  if (!status.exited || status.code != 0) throw std::runtime_error("xwd -root: " + status.describe());
  return readXwd(options.stdoutPath);
}

void VirtualDisplay::kill() { server_->kill(); }

void VirtualDisplay::endWindowUnderPointer(WindowEnd how) {
  Display* display = XOpenDisplay(name_.c_str());
  if (!display) throw std::runtime_error("cannot connect to " + name_);
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons);
  if (child != 0) {
    if (how == WindowEnd::Destroyed) {
      XDestroyWindow(display, child);
    } else {
      XKillClient(display, child);
    }
  }
  XSync(display, False);
  XCloseDisplay(display);
  if (child == 0) throw std::runtime_error("no window under the pointer on " + name_);
}
