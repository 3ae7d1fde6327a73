/*
 * Runs xdotool and xwd as short child processes on this desktop's display, each with the
 * subclass's environment() and a 10-second limit.
 */
#include "Desktop.h"

#include <stdexcept>

#include "ChildProcess.h"

namespace {

constexpr auto kToolTimeout = std::chrono::seconds(10);

std::vector<std::string> withArguments(std::vector<std::string> command, const std::vector<std::string>& args) {
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace

// Only stderr is kept. A non-zero exit or a time-out becomes the message in `error`, and the
// result is false.
bool Desktop::xdotool(const std::vector<std::string>& args, std::string& error) {
  ChildOptions options;
  options.argv = withArguments({"xdotool"}, args);
  options.setVariables = environment();
  options.stderrPath = scratch_ + "/xdotool.log";
  const ExitStatus status = runToEnd(options, kToolTimeout);
  if (status.exited && status.code == 0) return true;
  error = "xdotool: " + status.describe();
  return false;
}

// Each call overwrites the single screen.xwd file in the scratch folder. readXwd parses it only
// after xwd has exited with 0.
Picture Desktop::xwd(const std::vector<std::string>& args) {
  ChildOptions options;
  options.argv = withArguments({"xwd", "-silent", "-display", name_}, args);
  options.setVariables = environment();
  options.stdoutPath = scratch_ + "/screen.xwd";
  options.stderrPath = scratch_ + "/xwd.log";
  const ExitStatus status = runToEnd(options, kToolTimeout);
  if (!status.exited || status.code != 0) throw std::runtime_error("xwd: " + status.describe());
  return readXwd(options.stdoutPath);
}
