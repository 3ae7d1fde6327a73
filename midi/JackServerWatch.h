#pragma once
// Linux only. A JACK client of our own, with no ports, that learns when the JACK server goes
// away. RtMidi's JACK back end never learns it: its send then fills a ring buffer that nobody
// drains any more and spins for ever, and its port list keeps showing the dead server's ports.
#include <atomic>
#include <memory>
#include <string>

typedef struct _jack_client jack_client_t;

class JackServerWatch {
public:
  // Null when no JACK server accepts clients. Also routes libjack's own error and info output
  // into verbose log lines, so a missing server does not print a screenful to the console.
  static std::unique_ptr<JackServerWatch> connect(const std::string& clientName);
  ~JackServerWatch();
  JackServerWatch(const JackServerWatch&) = delete;
  JackServerWatch& operator=(const JackServerWatch&) = delete;

  bool serverStopped() const { return stopped_.load(std::memory_order_acquire); }

private:
  explicit JackServerWatch(jack_client_t* client);
  static void onShutdown(int code, const char* reason, void* self);

  jack_client_t* client_;
  std::atomic<bool> stopped_{false};
};
