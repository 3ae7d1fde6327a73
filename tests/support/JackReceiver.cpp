#include "JackReceiver.h"

#include <cstdio>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "LostMidi.h"

namespace {

// What the process callback writes into the ring for each event, followed by its bytes.
struct EventHeader {
  int port;
  std::size_t size;
  std::chrono::steady_clock::time_point received;
};

// Room for some 50,000 short events between two reads: far more than any test sends at once.
constexpr std::size_t kRingBytes = 4 << 20;

}  // namespace

struct JackReceiver::Impl {
  jack_client_t* client = nullptr;
  jack_port_t* ports[2] = {nullptr, nullptr};
  // The process callback runs on JACK's realtime thread and must never wait for a lock that a
  // reader holds: on an asynchronous server a receiver that is late for its cycle loses that
  // cycle's MIDI. It hands events over through this lock-free ring instead.
  jack_ringbuffer_t* ring = nullptr;
  std::atomic<bool> overflowed{false};
  std::atomic<int> lateCycles{0};
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  mutable std::vector<ReceivedEvent> events;

  // Moves what the callback has handed over into `events`; with `mutex` held.
  void drainLocked() const {
    EventHeader header;
    while (jack_ringbuffer_read_space(ring) >= sizeof header) {
      jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&header), sizeof header);
      if (jack_ringbuffer_read_space(ring) < sizeof header + header.size) break;
      jack_ringbuffer_read_advance(ring, sizeof header);
      std::vector<unsigned char> bytes(header.size);
      jack_ringbuffer_read(ring, reinterpret_cast<char*>(bytes.data()), header.size);
      events.push_back({header.port, std::move(bytes), header.received});
    }
    if (overflowed.load()) throw std::runtime_error("JackReceiver: more MIDI arrived than it can hold between reads");
  }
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
      const EventHeader header{port, event.size, now};
      if (jack_ringbuffer_write_space(impl.ring) < sizeof header + event.size) {
        impl.overflowed.store(true);
        continue;
      }
      jack_ringbuffer_write(impl.ring, reinterpret_cast<const char*>(&header), sizeof header);
      jack_ringbuffer_write(impl.ring, reinterpret_cast<const char*>(event.buffer), event.size);
      any = true;
    }
  }
  // Without the lock a waiting reader may miss this; it looks again within a millisecond.
  if (any) impl.arrived.notify_all();
  return 0;
}

int countLateCycle(void* arg) {
  ++static_cast<JackReceiver::Impl*>(arg)->lateCycles;
  return 0;
}

}  // namespace

JackReceiver::JackReceiver(const std::string& serverName, const std::string& clientName)
    : impl_(std::make_unique<Impl>()) {
  impl_->ring = jack_ringbuffer_create(kRingBytes);
  jack_status_t status;
  const int options = JackNoStartServer | (serverName.empty() ? 0 : JackServerName);
  // On a busy machine, with other JACK servers of this user starting and stopping beside it, a
  // server that has just accepted its first client now and then answers the next one with a
  // communication error; it is not gone, so it is asked again for a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    impl_->client =
        jack_client_open(clientName.c_str(), static_cast<jack_options_t>(options), &status, serverName.c_str());
    if (impl_->client != nullptr || (status & JackServerError) == 0 || std::chrono::steady_clock::now() > deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (impl_->client == nullptr) {
    jack_ringbuffer_free(impl_->ring);
    throw std::runtime_error("no JACK server \"" + serverName + "\" reachable (status " +
                             std::to_string(static_cast<int>(status)) + "): start jackd or set JACK_DEFAULT_SERVER");
  }
  const char* names[2] = {"in0", "in1"};
  for (int port = 0; port < 2; ++port) {
    impl_->ports[port] = jack_port_register(impl_->client, names[port], JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  }
  if (impl_->ports[0] == nullptr || impl_->ports[1] == nullptr ||
      jack_set_process_callback(impl_->client, process, impl_.get()) != 0 ||
      jack_set_xrun_callback(impl_->client, countLateCycle, impl_.get()) != 0 || jack_activate(impl_->client) != 0) {
    jack_client_close(impl_->client);
    jack_ringbuffer_free(impl_->ring);
    throw std::runtime_error("JACK receiver \"" + clientName + "\" could not set up its input ports");
  }
}

JackReceiver::~JackReceiver() {
  jack_client_close(impl_->client);
  jack_ringbuffer_free(impl_->ring);
}

std::string JackReceiver::portName(int port) const { return jack_port_name(impl_->ports[port]); }

bool JackReceiver::waitForEvents(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::mutex> lock(impl_->mutex);
  for (;;) {
    impl_->drainLocked();
    if (impl_->events.size() >= count) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    impl_->arrived.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(1)));
  }
}

std::vector<ReceivedEvent> JackReceiver::events() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->drainLocked();
  return impl_->events;
}

std::vector<ReceivedEvent> JackReceiver::takeEvents() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->drainLocked();
  std::vector<ReceivedEvent> taken;
  taken.swap(impl_->events);
  return taken;
}

int JackReceiver::lateCycles() const { return impl_->lateCycles.load(); }

std::string JackReceiver::lateCyclesNote(int since) const {
  const int late = lateCycles() - since;
  if (late == 0) return "";
  const std::string note = "JACK lost MIDI: the JACK server reported " + std::to_string(late) +
                           " late cycle(s) (xruns) while this test ran, and drops what a late client wrote in them\n";
  keepLostMidiNote(note);
  return note;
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
