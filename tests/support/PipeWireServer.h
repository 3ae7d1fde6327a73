#pragma once
// A private PipeWire for one test, as a desktop runs it: `pipewire` and `wireplumber` on a
// session bus of their own (dbus-daemon), in a runtime folder of their own, with PipeWire's own
// configuration files copied there. Only JACK clients made through PipeWire's libjack (a test
// binary run under `pw-jack`) reach it; it ignores JACK_DEFAULT_SERVER, and a client finds it
// by the path of its socket as the server name, or by default in PIPEWIRE_REMOTE or its runtime
// folder (XDG_RUNTIME_DIR).
//
// Without realtime scheduling the configuration leaves out libpipewire-module-rt, in the server
// and in the clients that read the folder (PIPEWIRE_CONFIG_DIR): every process thread then
// runs as an ordinary thread, as on a machine where PipeWire may not raise its priority.
// JackServer runs one when its kind says so; the tests use it through JackServer.
#include <map>
#include <memory>
#include <string>

class ChildProcess;

class PipeWireServer {
public:
  // Started and accepting JACK clients, or throws std::runtime_error. `name`: its folder's in
  // the temporary folder, which must not exist yet. `quantum`: frames a cycle at 48 kHz.
  PipeWireServer(const std::string& name, bool realtime, int quantum);
  ~PipeWireServer();
  PipeWireServer(const PipeWireServer&) = delete;
  PipeWireServer& operator=(const PipeWireServer&) = delete;

  // The server's socket: its name for a JACK client.
  const std::string& socketPath() const { return socket_; }
  // What a JACK client of another process needs in its environment to reach by default the
  // server of this name, running now or started later.
  static std::map<std::string, std::string> clientEnvironment(const std::string& name);
  // The same for this process, whose tests also name other servers: PIPEWIRE_REMOTE would win
  // over the name a client gives, so it is the runtime folder instead.
  std::map<std::string, std::string> thisProcessEnvironment() const;

  // SIGKILL to pipewire, as in a crash; the session manager then goes too.
  void kill();
  // After kill(): pipewire and wireplumber start again on the same socket.
  void start();
  void pause();
  void resume();

private:
  void writeConfiguration(bool realtime, int quantum);
  // Ends every process and removes the folder.
  void stopAll();
  std::map<std::string, std::string> serverEnvironment() const;

  std::string folder_;
  std::string socket_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> pipewire_;
  std::unique_ptr<ChildProcess> sessionManager_;
  bool paused_ = false;
};
