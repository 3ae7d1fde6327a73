/*
 * Runs a private PipeWire server for tests in its own temporary folder: a D-Bus session bus,
 * pipewire and wireplumber as child processes, using copies of the shipped configuration edited
 * for realtime scheduling and quantum. The constructor checks that this process loaded PipeWire's
 * libjack, makes the folder, writes the configuration and starts the bus; start() then launches
 * pipewire and wireplumber and polls a JACK probe on the socket. Environment maps point the
 * server, clients in other processes and this process at that folder. stopAll() stops the
 * processes in reverse order and deletes the folder. kill() kills pipewire and stops wireplumber,
 * leaving the bus for start() to use again.
 */
#include "PipeWireServer.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ChildProcess.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

const char* const kShippedConfiguration = "/usr/share/pipewire";
// The server's own file and the ones its clients read: JACK clients, and other clients.
const char* const kConfigurationFiles[] = {"pipewire.conf", "jack.conf", "client.conf", "client-rt.conf"};

void quietJack(const char*) {}

// The socket path serves as the JACK server name, so success means pipewire is taking JACK clients
// on it.
bool acceptsClients(const std::string& socket) {
  jack_status_t status;
  jack_client_t* probe = jack_client_open("mc-server-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                          &status, socket.c_str());
  if (probe == nullptr) return false;
  jack_client_close(probe);
  return true;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("couldn't read " + path.string() + " (is pipewire installed?)");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The configuration without the block that loads `module`, "{ name = MODULE ... }".
std::string withoutModule(std::string text, const std::string& module) {
  // With module "libpipewire-module-rt", this finds "name = libpipewire-module-rt\n", backs up to
  // the nearest '{' before it, then counts braces forward and erases through the matching '}'.
  // Without a match, or with unbalanced braces, the text is returned unchanged.
  const std::string::size_type name = text.find("name = " + module + "\n");
  if (name == std::string::npos) return text;
  const std::string::size_type open = text.rfind('{', name);
  int depth = 0;
  for (std::string::size_type at = open; at < text.size(); ++at) {
    if (text[at] == '{') ++depth;
    if (text[at] == '}' && --depth == 0) return text.erase(open, at + 1 - open);
  }
  return text;
}

// The server's configuration with its quantum fixed, as jackd's period is: by default PipeWire
// takes the smallest its clients ask for between its bounds (1,024 frames at least on a virtual
// machine), and changes it as clients come and go.
std::string withQuantum(std::string text, int quantum) {
  const std::string frames = std::to_string(quantum);
  const std::pair<const char*, std::string> settings[] = {
      {"#default.clock.quantum       = 1024", "default.clock.quantum = " + frames},
      {"default.clock.min-quantum   = 16", "default.clock.min-quantum = " + frames},
      {"#default.clock.max-quantum   = 2048", "default.clock.max-quantum = " + frames},
      {"default.clock.min-quantum = 1024", "default.clock.min-quantum = " + frames},  // on a virtual machine
  };
  // Each shipped line must appear verbatim, else this throws, so a pipewire.conf with other
  // spacing or values fails at start instead of running with another quantum. Only the first
  // occurrence is replaced; commented-out defaults become active settings.
  for (const auto& [shipped, fixed] : settings) {
    const std::string::size_type at = text.find(shipped);
    if (at == std::string::npos) throw std::runtime_error(std::string("pipewire.conf has no \"") + shipped + "\"");
    text.replace(at, std::string(shipped).size(), fixed);
  }
  return text;
}

}  // namespace

PipeWireServer::PipeWireServer(const std::string& name, bool realtime, int quantum) {
  const char* version = jack_get_version_string();
  if (version == nullptr || std::strstr(version, "PipeWire") == nullptr) {
    throw std::runtime_error("a PipeWire server needs PipeWire's libjack in this process: run the tests under pw-jack");
  }
  // create_directory reports failure when the folder already exists, so two servers of one name
  // cannot share a folder.
  const fs::path folder = fs::temp_directory_path() / name;
  std::error_code error;
  if (!fs::create_directory(folder, error)) throw std::runtime_error("couldn't make " + folder.string() + " for PipeWire");
  folder_ = folder.string();
  socket_ = folder_ + "/run/pipewire-0";
  try {
    fs::create_directories(folder_ + "/run");
    // Only the owner may use the runtime folder that holds the socket.
    fs::permissions(folder_ + "/run", fs::perms::owner_all);
    writeConfiguration(realtime, quantum);
    ChildOptions bus;
    bus.argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + folder_ + "/bus"};
    bus_ = std::make_unique<ChildProcess>(bus);
    start();
  } catch (...) {
    // Stops whatever had started and deletes the folder before rethrowing, so a failed constructor
    // leaves no processes behind.
    stopAll();
    throw;
  }
}

void PipeWireServer::writeConfiguration(bool realtime, int quantum) {
  fs::create_directories(folder_ + "/config");
  for (const char* name : kConfigurationFiles) {
    std::string text = readFile(fs::path(kShippedConfiguration) / name);
    // Without realtime, the rt module is dropped from all four files, so clients lose it too.
    if (!realtime) text = withoutModule(text, "libpipewire-module-rt");
    if (std::string(name) == "pipewire.conf") text = withQuantum(text, quantum);
    // Written into the folder that PIPEWIRE_CONFIG_DIR names for the server and its clients.
    std::ofstream(folder_ + "/config/" + name) << text;
  }
}

std::map<std::string, std::string> PipeWireServer::serverEnvironment() const {
  return {{"XDG_RUNTIME_DIR", folder_ + "/run"},
          {"XDG_STATE_HOME", folder_ + "/state"},
          {"PIPEWIRE_CONFIG_DIR", folder_ + "/config"},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_ + "/bus"}};
}

// The configuration folder too: a JACK client takes its own scheduling from jack.conf.
std::map<std::string, std::string> PipeWireServer::clientEnvironment(const std::string& name) {
  // Builds the same paths as the constructor from the name alone, so this works without the
  // object, for another process or before the server exists.
  const std::string folder = (fs::temp_directory_path() / name).string();
  return {{"PIPEWIRE_REMOTE", folder + "/run/pipewire-0"}, {"PIPEWIRE_CONFIG_DIR", folder + "/config"}};
}

std::map<std::string, std::string> PipeWireServer::thisProcessEnvironment() const {
  return {{"XDG_RUNTIME_DIR", folder_ + "/run"}, {"PIPEWIRE_CONFIG_DIR", folder_ + "/config"}};
}

void PipeWireServer::start() {
  // Each failed probe while the server starts would print libjack's complaints.
  jack_set_error_function(quietJack);
  jack_set_info_function(quietJack);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Waits for dbus-daemon to create its socket file. The same 10 s deadline also bounds the wait
  // for pipewire below.
  while (!fs::exists(folder_ + "/bus")) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("dbus-daemon made no session bus within 10 s");
    std::this_thread::sleep_for(10ms);
  }
  ChildOptions options;
  options.setVariables = serverEnvironment();
  // Unset, so these values from the test's environment cannot redirect or retune the server and
  // session manager.
  options.unsetVariables = {"PIPEWIRE_REMOTE", "PIPEWIRE_QUANTUM", "PIPEWIRE_LATENCY"};
  options.argv = {"pipewire"};
  options.stderrPath = folder_ + "/pipewire.log";
  pipewire_ = std::make_unique<ChildProcess>(options);
  options.argv = {"wireplumber"};
  options.stderrPath = folder_ + "/wireplumber.log";
  sessionManager_ = std::make_unique<ChildProcess>(options);
  while (!acceptsClients(socket_)) {
    // A pipewire that has exited will never accept clients, so the loop fails at once and points
    // to its log.
    if (!pipewire_->running()) throw std::runtime_error("pipewire exited at start; see " + folder_ + "/pipewire.log");
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("pipewire accepted no client within 10 s");
    std::this_thread::sleep_for(20ms);
  }
}

PipeWireServer::~PipeWireServer() { stopAll(); }

void PipeWireServer::stopAll() {
  // Resumed first so a paused pipewire can answer the stop. The null checks cover a constructor
  // that failed partway, and each process gets 2 s.
  resume();
  if (sessionManager_) sessionManager_->stop(2s);
  if (pipewire_) pipewire_->stop(2s);
  if (bus_) bus_->stop(2s);
  std::error_code ignored;
  // Any error is ignored; a folder already gone is fine.
  fs::remove_all(folder_, ignored);
}

void PipeWireServer::kill() {
  // SIGKILL ends a stopped process too. A later start() replaces both process objects.
  paused_ = false;
  pipewire_->kill();
  sessionManager_->stop(2s);
}

void PipeWireServer::pause() {
  // A process that is not running has nothing to stop.
  if (paused_ || !pipewire_->running()) return;
  ::kill(pipewire_->pid(), SIGSTOP);
  paused_ = true;
}

void PipeWireServer::resume() {
  if (!paused_) return;
  ::kill(pipewire_->pid(), SIGCONT);
  paused_ = false;
}
