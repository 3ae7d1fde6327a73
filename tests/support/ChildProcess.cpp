/*
 * Starts a test's helper programs with fork and execve, and waits for them to end. The constructor
 * resolves the program on PATH and builds argv and the environment as C arrays before forking, so
 * the child makes only async-signal-safe calls until exec. reap is the one place that collects an
 * exit status and sets pid_ to -1; after that, running, waitForExit, kill and stop all treat the
 * child as gone. The destructor kills whatever still runs, and runToEnd combines construction with
 * a timed wait for short tools.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

// The process's own environment, which buildEnvironment filters and extends for the child.
extern char** environ;

namespace {

// A name that holds a slash is returned unchanged. Otherwise each PATH folder is tried in order
// and the first executable candidate wins, or "" when there is none. For example, PATH "/a:/b"
// tries "/a/name" and then "/b/name"; with PATH unset, "/usr/bin:/bin" is used.
std::string searchPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::string::size_type start = 0;
  // The <= lets the last folder, which has no ':' after it, be tried: find gives npos there, which
  // is clamped to size(), and start then moves past size() to end the loop.
  while (start <= folders.size()) {
    const std::string::size_type end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string findOnPath(const std::string& name) {
  const std::string path = searchPath(name);
  if (path.empty()) throw std::runtime_error(name + " is not installed (not found on PATH)");
  return path;
}

// Keeps each inherited variable unless its name is set or unset in options, then appends the set
// ones, so a set variable appears once, with its new value.
std::vector<std::string> buildEnvironment(const ChildOptions& options) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    bool dropped = options.setVariables.count(name) != 0;
    for (const std::string& unset : options.unsetVariables) dropped = dropped || unset == name;
    if (!dropped) result.push_back(variable);
  }
  for (const auto& [name, value] : options.setVariables) result.push_back(name + "=" + value);
  return result;
}

// Pointers into `strings`, ended by the null that execve needs; they stay valid only while
// `strings` lives and is not resized.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Between fork and exec only async-signal-safe calls: everything is prepared beforehand.
[[noreturn]] void becomeChild(pid_t parent, const ChildOptions& options, const std::string& program,
                              char* const* argv, char* const* envp) {
  // The kernel sends SIGKILL to this child when the parent dies. The getppid check covers a parent
  // that died before prctl ran, since the child has a different parent by then.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(126);
  // As a shell starts a program, with no signal ignored or blocked: a test runner that ignores
  // SIGPIPE, or libjack in this process, which blocks it in the threads it is called on, would
  // pass that on.
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // When the passed descriptor is already 3, clearing its close-on-exec flag is enough; any other
  // is duplicated onto 3, and dup2 leaves the copy without that flag.
  if (options.passedFd == 3) fcntl(3, F_SETFD, 0);
  else if (options.passedFd >= 0 && dup2(options.passedFd, 3) < 0) _exit(126);
  const int devNull = open("/dev/null", O_RDWR);
  const int out = options.stdoutPath.empty() ? devNull : open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = options.stderrPath.empty() ? devNull : open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Exit code 126 tells the parent that setup failed; 127, below, that execve itself failed.
  if (devNull < 0 || out < 0 || err < 0) _exit(126);
  dup2(devNull, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  // Descriptors of the test (its JACK connections among them) stay with the test.
  close_range(options.passedFd >= 0 ? 4 : 3, ~0U, 0);
  if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(126);
  execve(program.c_str(), argv, envp);
  _exit(127);
}

}  // namespace

// A time-out is reported first, because a timed-out status carries only default values in its
// other fields.
std::string ExitStatus::describe() const {
  if (timedOut) return "still running after the time-out";
  if (exited) return "exit status " + std::to_string(code);
  return std::string("killed by signal ") + strsignal(signal);
}

// Every allocation happens before fork: argv and envp point into the local string vectors, which
// the child execs with and the parent frees on return.
ChildProcess::ChildProcess(const ChildOptions& options) {
  if (options.argv.empty()) throw std::invalid_argument("no program given");
  const std::string program = findOnPath(options.argv[0]);
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = buildEnvironment(options);
  std::vector<char*> argv = pointers(argvStrings);
  std::vector<char*> envp = pointers(envStrings);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("couldn't fork for " + options.argv[0]);
  // Only the child sees 0, and becomeChild never returns, so only the parent comes back from the
  // constructor.
  if (pid_ == 0) becomeChild(parent, options, program, argv.data(), envp.data());
}

ChildProcess::~ChildProcess() { kill(); }

// Returns true once the child is collected, or already was, and false while it runs. With `block`
// it waits. Any other waitpid result also gives false and leaves pid_ as it is.
bool ChildProcess::reap(bool block) {
  if (pid_ < 0) return true;
  int raw = 0;
  const pid_t result = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  if (result != pid_) return false;
  status_.exited = WIFEXITED(raw);
  status_.code = status_.exited ? WEXITSTATUS(raw) : 0;
  status_.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  pid_ = -1;
  return true;
}

bool ChildProcess::running() { return !reap(false); }

// Polls every 5 ms instead of blocking, so the deadline is kept. On a time-out it returns a fresh
// status with only timedOut set and leaves the child running.
ExitStatus ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!reap(false)) {
    if (std::chrono::steady_clock::now() > deadline) {
      ExitStatus late;
      late.timedOut = true;
      return late;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

// Does nothing once the child has been reaped, so the destructor sends no signal after stop or a
// completed wait.
void ChildProcess::kill() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  reap(true);
}

void ChildProcess::stop(std::chrono::milliseconds timeout) {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  // A child still alive after `timeout` gets SIGKILL, and kill's blocking reap collects it.
  if (waitForExit(timeout).timedOut) kill();
}

bool installed(const std::string& program) { return !searchPath(program).empty(); }

// When the wait times out, the child's destructor kills it on return, so a timed-out tool does not
// outlive this call.
ExitStatus runToEnd(const ChildOptions& options, std::chrono::milliseconds timeout) {
  ChildProcess child(options);
  return child.waitForExit(timeout);
}
