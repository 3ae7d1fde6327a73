#include "JackReceiver.h"

#include <cstdio>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

struct JackReceiver::Impl {
  jack_client_t* client = nullptr;
  jack_port_t* ports[2] = {nullptr, nullptr};
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  std::vector<ReceivedEvent> events;
};

namespace {

int process(jack_nframes_t frames, void* arg) {
  auto& impl = *static_cast<JackReceiver::Impl*>(arg);
  const auto now = std::chrono::steady_clock::now();
  bool any = false;
  for (int port = 0; port < 2; ++port) {
    void* buffer = jack_port_get_buffer(impl.ports[port], frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      std::lock_guard<std::mutex> lock(impl.mutex);
      impl.events.push_back({port, std::vector<unsigned char>(event.buffer, event.buffer + event.size), now});
      any = true;
    }
  }
  if (any) impl.arrived.notify_all();
  return 0;
}

}  // namespace

JackReceiver::JackReceiver(const std::string& serverName, const std::string& clientName)
    : impl_(std::make_unique<Impl>()) {
  jack_status_t status;
  const int options = JackNoStartServer | (serverName.empty() ? 0 : JackServerName);
  impl_->client =
      jack_client_open(clientName.c_str(), static_cast<jack_options_t>(options), &status, serverName.c_str());
  if (impl_->client == nullptr) {
    throw std::runtime_error("no JACK server \"" + serverName + "\" reachable (status " +
                             std::to_string(static_cast<int>(status)) + "): start jackd or set JACK_DEFAULT_SERVER");
  }
  const char* names[2] = {"in0", "in1"};
  for (int port = 0; port < 2; ++port) {
    impl_->ports[port] = jack_port_register(impl_->client, names[port], JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  }
  if (impl_->ports[0] == nullptr || impl_->ports[1] == nullptr ||
      jack_set_process_callback(impl_->client, process, impl_.get()) != 0 || jack_activate(impl_->client) != 0) {
    jack_client_close(impl_->client);
    throw std::runtime_error("JACK receiver \"" + clientName + "\" could not set up its input ports");
  }
}

JackReceiver::~JackReceiver() { jack_client_close(impl_->client); }

std::string JackReceiver::portName(int port) const { return jack_port_name(impl_->ports[port]); }

bool JackReceiver::waitForEvents(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->events.size() >= count; });
}

std::vector<ReceivedEvent> JackReceiver::events() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->events;
}

std::vector<ReceivedEvent> JackReceiver::takeEvents() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<ReceivedEvent> taken;
  taken.swap(impl_->events);
  return taken;
}

std::string hexBytes(const std::vector<unsigned char>& bytes) {
  std::string text;
  char piece[4];
  for (unsigned char byte : bytes) {
    std::snprintf(piece, sizeof piece, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += piece;
  }
  return text;
}
