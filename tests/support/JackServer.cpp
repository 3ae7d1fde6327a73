/*
 * Starts a private JACK server for one test and lets the test kill, pause, resume and restart it.
 * The server is either a jackd child forked here or a PipeWire server handed to PipeWireServer.
 * Every constructor ends in the four-argument one: for PipeWire it takes the socket path as the
 * name, otherwise it calls start(), which forks jackd and polls with a probe client until the
 * server accepts clients. pid_, paused_ and killed_ carry jackd's state between calls, and
 * restart() needs a kill() before it. The destructor resumes the server and undoes makeDefault();
 * for jackd it also reclaims a killed server's registry entry, then sends SIGTERM and falls back
 * to SIGKILL after 5 s.
 */
#include "JackServer.h"

#include "PipeWireServer.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Opens and at once closes a throwaway client. JackNoStartServer stops libjack from launching a
// server itself, so success means the named server is already up.
bool acceptsClients(const std::string& name) {
  jack_status_t status;
  jack_client_t* probe = jack_client_open("mc-server-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                          &status, name.c_str());
  if (probe == nullptr) return false;
  jack_client_close(probe);
  return true;
}

// WNOHANG makes this a non-blocking check, and a child that has exited is reaped by the same call.
bool exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

// Does nothing; start() installs it as libjack's error and info handler.
void quietJack(const char*) {}

// A killed server leaves its sockets and semaphores behind.
void removeLeftovers(const std::string& name) {
  std::error_code error;
  // Errors land in `error`, so an unreadable /dev/shm ends the loop and a failed remove is
  // skipped. For a server named mc-test-42-0, any entry whose name contains "_mc-test-42-0_" is
  // removed.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    if (entry.path().filename().string().find("_" + name + "_") != std::string::npos) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

}  // namespace

JackServerKind JackServerKind::fromEnvironment() {
  const char* value = std::getenv("MIDICANVAS_JACK_KIND");
  // Without the variable this is the default kind's name, "sync-realtime", which the search below
  // then finds.
  const std::string name = value == nullptr ? JackServerKind{}.name() : value;
  // Tries all eight combinations and returns the first whose name matches. name() ignores
  // `synchronous` for PipeWire, so "pipewire" yields the synchronous PipeWire kind.
  for (Server server : {Server::Jackd, Server::PipeWire}) {
    for (bool synchronous : {true, false}) {
      for (bool realtime : {false, true}) {
        const JackServerKind kind{synchronous, realtime, server};
        if (kind.name() == name) return kind;
      }
    }
  }
  throw std::runtime_error("MIDICANVAS_JACK_KIND=" + name +
                           " is none of sync, async, sync-realtime, async-realtime, pipewire, pipewire-realtime");
}

std::string JackServerKind::name() const {
  // For example, {synchronous = false, realtime = true, Jackd} gives "async-realtime", and any
  // PipeWire kind without realtime gives "pipewire".
  const std::string base = server == Server::PipeWire ? "pipewire" : synchronous ? "sync" : "async";
  return base + (realtime ? "-realtime" : "");
}

std::string JackServer::uniqueName(const std::string& prefix) {
  static std::atomic<int> counter{0};
  // counter++ yields the old value, so the first two calls in process 1234 give "mc-test-1234-0"
  // and "mc-test-1234-1". Because the counter is atomic, threads never get the same number.
  return prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

JackServer::JackServer() : JackServer(uniqueName()) {}

JackServer::JackServer(const std::string& name) : JackServer(name, JackServerKind::fromEnvironment()) {}

JackServer::JackServer(const std::string& name, JackServerKind kind) : JackServer(name, kind, 256) {}

JackServer::JackServer(const std::string& name, JackServerKind kind, int period)
    : name_(name), kind_(kind), period_(std::to_string(period)) {
  if (kind_.server == JackServerKind::Server::PipeWire) {
    pipewire_ = std::make_unique<PipeWireServer>(name, kind_.realtime, period);
    // PipeWire clients find their server by socket path, so that path replaces the given name, and
    // jackd is never started.
    name_ = pipewire_->socketPath();
    return;
  }
  start();
}

std::map<std::string, std::string> JackServer::clientEnvironment(const std::string& name) {
  std::map<std::string, std::string> variables = {{"JACK_DEFAULT_SERVER", name}};
  // The kind comes from MIDICANVAS_JACK_KIND, not from any server object, so this throws for an
  // unknown value just as fromEnvironment() does.
  if (JackServerKind::fromEnvironment().server == JackServerKind::Server::PipeWire) {
    variables.merge(PipeWireServer::clientEnvironment(name));
  }
  return variables;
}

std::map<std::string, std::string> JackServer::noServerEnvironment() {
  // A fresh unique name that no server was started under, so no client can find one.
  const std::string absent = uniqueName("mc-no-server");
  std::map<std::string, std::string> variables = {{"JACK_DEFAULT_SERVER", absent}};
  // PipeWire's libjack looks for its server's socket in the runtime folder.
  if (JackServerKind::fromEnvironment().server == JackServerKind::Server::PipeWire) {
    // Points at a folder named after that absent server, where no socket exists. Nothing is
    // created here.
    variables["XDG_RUNTIME_DIR"] = (std::filesystem::temp_directory_path() / absent).string();
  }
  return variables;
}

void JackServer::start() {
  // Each failed probe while jackd starts would print five lines of libjack complaints.
  jack_set_error_function(quietJack);
  jack_set_info_function(quietJack);
  // Built before the fork: the child of a process with threads may not allocate.
  std::vector<const char*> args = {"jackd", "-n", name_.c_str()};
  if (kind_.synchronous) args.push_back("-S");
  args.push_back(kind_.realtime ? "--realtime" : "--no-realtime");
  // Dummy driver at 48000 Hz with period_ frames a cycle. period_ is a member string, so the
  // pointer from c_str() stays valid while args is in use.
  for (const char* option : {"-d", "dummy", "-r", "48000", "-p", period_.c_str()}) args.push_back(option);
  // execvp needs the argument list to end with a null pointer.
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("couldn't fork to start jackd");
  if (pid_ == 0) {
    // A test that crashes or is killed must not leave its server running; SIGTERM lets the
    // server give its entry in libjack's registry back (see reclaimRegistration).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // All three standard streams go to /dev/null, so nothing jackd prints reaches the test's
    // output.
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execvp("jackd", const_cast<char* const*>(args.data()));
    // Reached only when execvp fails. _exit leaves the child without running the parent's
    // destructors or exit handlers.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!acceptsClients(name_)) {
    // exited() has already reaped the child, so pid_ is cleared; otherwise kill() and the
    // destructor would signal a pid that no longer exists.
    if (exited(pid_)) {
      pid_ = -1;
      throw std::runtime_error("jackd for server \"" + name_ + "\" exited at start (is jackd installed? At most eight JACK servers run at once)");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      throw std::runtime_error("jackd for server \"" + name_ + "\" accepted no client within 10 s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

JackServer::~JackServer() {
  // Resumed first, so that a paused jackd can act on the SIGTERM below and a paused PipeWire can
  // be stopped.
  resume();
  default_.reset();
  // PipeWireServer's own destructor stops its processes, and the registry entry is reclaimed only
  // for jackd.
  if (pipewire_) return;
  // After kill(), pid_ is -1, so once the registry entry is reclaimed the check below returns.
  if (killed_) reclaimRegistration();
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!exited(pid_)) {
    if (std::chrono::steady_clock::now() > deadline) {
      // kill() also removes the dead server's leftovers from /dev/shm.
      kill();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void JackServer::makeDefault() {
  if (default_) return;
  std::map<std::string, std::string> variables = {{"JACK_DEFAULT_SERVER", name_}};
  // For PipeWire this also sets this process's runtime and configuration folders to the server's
  // own.
  if (pipewire_) variables.merge(pipewire_->thisProcessEnvironment());
  default_.emplace(variables);
}

void JackServer::kill() {
  // killed_ ensures PipeWire is killed only once. For PipeWire pid_ stays -1, so the jackd part
  // below is skipped.
  if (pipewire_ && !killed_) {
    pipewire_->kill();
    killed_ = true;
  }
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  // SIGKILL ends a stopped process too, so the paused state no longer applies.
  paused_ = false;
  removeLeftovers(name_);
  killed_ = true;
}

void JackServer::restart() {
  if (!killed_) throw std::logic_error("JackServer::restart() without kill()");
  // start() throws like the constructor when the server does not come up again within 10 s.
  killed_ = false;
  if (pipewire_) {
    pipewire_->start();
    return;
  }
  start();
}

void JackServer::pause() {
  // PipeWireServer keeps its own paused state. Since pid_ is -1 for PipeWire, the lines below do
  // nothing for it.
  if (pipewire_) pipewire_->pause();
  if (pid_ < 0 || paused_) return;
  ::kill(pid_, SIGSTOP);
  paused_ = true;
}

void JackServer::resume() {
  if (pipewire_) pipewire_->resume();
  if (pid_ < 0 || !paused_) return;
  ::kill(pid_, SIGCONT);
  paused_ = false;
}

void JackServer::reclaimRegistration() {
  // libjack's registry holds eight servers, and a killed one keeps its entry until a server
  // of the same name starts; briefly starting and stopping one gives the entry back. Done last,
  // when the test's clients of the dead server are gone: libjack can't tell the two apart.
  try {
    // The temporary server starts jackd under the same name, and its destructor stops it with
    // SIGTERM. If it cannot start, the error is swallowed because there is nothing more to try.
    JackServer again(name_, kind_);
  } catch (const std::runtime_error&) {
  }
}
