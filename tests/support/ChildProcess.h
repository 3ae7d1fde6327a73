#pragma once
// A program started by a test, with its own environment, working folder and output files.
// Every wait has a time-out, and the destructor kills whatever still runs, so a test that
// fails half-way leaves no process behind. Children also die with the test process.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

struct ExitStatus {
  bool exited = false;   // ended by itself; `code` is valid
  int code = 0;
  int signal = 0;        // killed by this signal when not `exited`
  bool timedOut = false; // still running when the wait gave up
  std::string describe() const;
};

struct ChildOptions {
  std::vector<std::string> argv;                     // argv[0] is looked up on PATH if it has no slash
  std::map<std::string, std::string> setVariables;   // added to this process's environment
  std::vector<std::string> unsetVariables;
  std::string workingFolder;                         // "" keeps ours
  std::string stdoutPath;                            // "" means /dev/null
  std::string stderrPath;                            // "" means /dev/null
  int passedFd = -1;                                 // becomes descriptor 3 of the child
};

class ChildProcess {
public:
  // Throws std::runtime_error when the program cannot be found or started.
  explicit ChildProcess(const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  ExitStatus waitForExit(std::chrono::milliseconds timeout);
  // SIGKILL and reap.
  void kill();
  // SIGTERM, so the program can end what it started; SIGKILL if it still runs after `timeout`.
  void stop(std::chrono::milliseconds timeout);

private:
  bool reap(bool block);

  pid_t pid_ = -1;
  ExitStatus status_;
};

// True when the program is found on PATH.
bool installed(const std::string& program);

// Runs a short helper program (xdotool, xwd) to its end; kills it after `timeout`.
ExitStatus runToEnd(const ChildOptions& options, std::chrono::milliseconds timeout);
