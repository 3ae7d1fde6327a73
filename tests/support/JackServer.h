#pragma once
// A private JACK server for one test: `jackd -n NAME ... -d dummy -r 48000 -p 256`, or PipeWire's
// JACK (PipeWireServer.h, quantum 256), which nothing else on the machine disturbs and which the
// test may kill, stop or start again to play a server that dies, stalls or restarts.
//
//   JackServer server;               // started and accepting clients, or throws
//   server.makeDefault();            // JACK_DEFAULT_SERVER=name for clients made from now on
//   JackReceiver receiver(server.name());
//   ...
//   server.kill();                   // SIGKILL: gone under its clients, as in a crash
//
// The kind of server (jackd or PipeWire, synchronous or not, realtime or not) comes from
// MIDICANVAS_JACK_KIND unless a test asks for one, so that a whole test run can be repeated on
// another kind; PipeWire's needs the test binary run under `pw-jack`. The destructor stops the
// server if it still runs and undoes makeDefault(). jackd's own output goes to /dev/null.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

#include "ScopedEnvironment.h"

class PipeWireServer;

// The default is synchronous with realtime scheduling: on a busy machine, a virtual one above
// all, even a realtime client is late now and then, and only a synchronous server then delays
// the cycle instead of dropping that client's MIDI; without realtime scheduling a client can be
// so late that a synchronous server too runs the cycle without it. Tests that check every byte
// need both.
struct JackServerKind {
  enum class Server { Jackd, PipeWire };
  // Synchronous: the server waits for every client in each cycle (jackd only; PipeWire's graph
  // always runs its clients in order).
  bool synchronous = true;
  // Realtime scheduling for the server's and its clients' process threads (jackd -R; PipeWire's
  // module-rt).
  bool realtime = true;
  Server server = Server::Jackd;

  // MIDICANVAS_JACK_KIND: "sync", "async", "sync-realtime" (the default), "async-realtime",
  // "pipewire" or "pipewire-realtime". Throws std::runtime_error for any other value.
  static JackServerKind fromEnvironment();
  // The value of MIDICANVAS_JACK_KIND that names this kind.
  std::string name() const;
};

class JackServer {
public:
  // Throw std::runtime_error when jackd cannot be started or accepts no client within 10 s.
  JackServer();  // named uniqueName(), of the kind MIDICANVAS_JACK_KIND names
  explicit JackServer(const std::string& name);
  JackServer(const std::string& name, JackServerKind kind);
  // With `period` frames a cycle instead of 256.
  JackServer(const std::string& name, JackServerKind kind, int period);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // What a client names the server by (JackServerName): the name given for jackd, the socket's
  // path for PipeWire.
  const std::string& name() const { return name_; }
  JackServerKind kind() const { return kind_; }
  // What a JACK client of another process needs in its environment to reach by default the
  // server made with this name (now or later, of the kind MIDICANVAS_JACK_KIND names):
  // JACK_DEFAULT_SERVER, and for PipeWire its socket and configuration.
  static std::map<std::string, std::string> clientEnvironment(const std::string& name);
  // An environment in which a JACK client finds no server of the kind MIDICANVAS_JACK_KIND names.
  static std::map<std::string, std::string> noServerEnvironment();
  // Makes this the server that clients made in this process from now on reach by default, until
  // the destructor.
  void makeDefault();
  // Kills the server with SIGKILL and waits until the process is gone. The destructor then
  // frees the entry that libjack's server registry would otherwise keep for it; destroy the
  // server after its clients.
  void kill();
  // After kill(): starts the server again under the same name. Close every client of the dead
  // server in this process first: libjack cannot tell the two servers apart.
  void restart();
  // Stops the server's process (SIGSTOP) until resume(): a server that hangs. The destructor
  // resumes it.
  void pause();
  void resume();

  // A server name no other process uses: prefix, process id and a counter.
  static std::string uniqueName(const std::string& prefix = "mc-test");

private:
  void start();
  void reclaimRegistration();

  std::string name_;
  JackServerKind kind_;
  std::string period_;
  pid_t pid_ = -1;
  std::unique_ptr<PipeWireServer> pipewire_;
  bool killed_ = false;
  bool paused_ = false;
  std::optional<ScopedEnvironment> default_;
};
