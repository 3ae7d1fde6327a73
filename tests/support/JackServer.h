#pragma once
// A private JACK server for one test: `jackd -n NAME -S --no-realtime -d dummy -p 256`, which
// nothing else on the machine disturbs and which the test may kill to play a dying server.
//
//   JackServer server;               // started and accepting clients, or throws
//   server.makeDefault();            // JACK_DEFAULT_SERVER=name for clients made from now on
//   JackReceiver receiver(server.name());
//   ...
//   server.kill();                   // SIGKILL: gone under its clients, as in a crash
//
// The destructor stops the server if it still runs and undoes makeDefault(). jackd's own
// output goes to /dev/null.
#include <string>
#include <sys/types.h>

class JackServer {
public:
  // Throws std::runtime_error when jackd cannot be started or accepts no client within 10 s.
  JackServer();  // named uniqueName()
  explicit JackServer(const std::string& name);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  const std::string& name() const { return name_; }
  // Points JACK_DEFAULT_SERVER of this process at this server, until the destructor.
  void makeDefault();
  // Kills the server with SIGKILL and waits until the process is gone. The destructor then
  // frees the entry that libjack's server registry would otherwise keep for it; destroy the
  // server after its clients.
  void kill();

  // A server name no other process uses: prefix, process id and a counter.
  static std::string uniqueName(const std::string& prefix = "mc-test");

private:
  void reclaimRegistration();

  std::string name_;
  pid_t pid_ = -1;
  bool killed_ = false;
  bool madeDefault_ = false;
  bool hadDefault_ = false;
  std::string previousDefault_;
};
