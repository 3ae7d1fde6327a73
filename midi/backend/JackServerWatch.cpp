/*
 * Runs a JACK client of its own, without ports, whose callbacks on libjack's threads fill atomics
 * that the sender thread reads. The process callback counts cycles and records its thread's
 * scheduling policy. The xrun callback stamps the cycle count, the buffer-size callback refreshes
 * the MIDI buffer size, and either shutdown callback sets the stopped flag. connect registers
 * every callback before jack_activate.
 */
#include "JackServerWatch.h"

#include <jack/jack.h>
#include <sched.h>

#include <cstring>
#include <thread>

#include "ofLog.h"

namespace {

void logJackMessage(const char* text) { ofLogVerbose("ofxMidiOut") << "jack: " << text; }

constexpr auto kPollInterval = std::chrono::milliseconds(1);

}  // namespace

std::unique_ptr<JackServerWatch> JackServerWatch::connect(const std::string& clientName,
                                                          std::function<void()> onStopped) {
  // Set process-wide before the open, so a failing jack_client_open also reports only through the
  // verbose log.
  jack_set_error_function(logJackMessage);
  jack_set_info_function(logJackMessage);
  jack_status_t status;
  jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (client == nullptr) return nullptr;
  // Owned from here on: the null return after a failed activation closes the client through the
  // destructor.
  std::unique_ptr<JackServerWatch> watch(new JackServerWatch(client, std::move(onStopped)));
  // Seeded now, so midiBufferBytes() has a value before the first buffer-size callback.
  watch->midiBufferBytes_.store(jack_port_type_get_buffer_size(client, JACK_DEFAULT_MIDI_TYPE));
  // Each library calls one of the two: jackd's libjack (1.9.21) only the second once it is
  // set, PipeWire's (0.3.65) only the first.
  jack_on_shutdown(client, [](void* self) { onShutdown("the server went away", self); }, watch.get());
  jack_on_info_shutdown(
      client, [](jack_status_t, const char* reason, void* self) { onShutdown(reason, self); }, watch.get());
  jack_set_process_callback(
      client, [](jack_nframes_t frames, void* self) { return onProcess(frames, self); }, watch.get());
  // Called once on activation, and again whenever the period changes.
  jack_set_buffer_size_callback(
      client, [](jack_nframes_t frames, void* self) { return onBufferSize(frames, self); }, watch.get());
  jack_set_xrun_callback(client, onLateCycle, watch.get());
  // Only an active client has the thread that notices the server going away.
  if (jack_activate(client) != 0) return nullptr;
  return watch;
}

JackServerWatch::JackServerWatch(jack_client_t* client, std::function<void()> onStopped)
    : client_(client), onStopped_(std::move(onStopped)) {}

JackServerWatch::~JackServerWatch() { jack_client_close(client_); }

std::optional<bool> JackServerWatch::processThreadIsRealtime(std::chrono::milliseconds wait) const {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  int policy;
  // A value of -1 means no cycle has run yet. Each 1 ms poll also checks for a stopped server or a
  // passed deadline, either of which gives unknown.
  while ((policy = processPolicy_.load(std::memory_order_acquire)) < 0) {
    if (serverStopped() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  // Only the two POSIX realtime policies count; SCHED_OTHER, SCHED_BATCH and SCHED_IDLE give
  // false.
  return policy == SCHED_FIFO || policy == SCHED_RR;
}

bool JackServerWatch::isPipeWire() {
  const char* version = jack_get_version_string();
  return version != nullptr && std::strstr(version, "PipeWire") != nullptr;
}

// Runs once a cycle on libjack's process thread. The policy is stripped of the SCHED_RESET_ON_FORK
// flag so the comparison with SCHED_FIFO and SCHED_RR still matches.
int JackServerWatch::onProcess(unsigned int, void* self) {
  auto* watch = static_cast<JackServerWatch*>(self);
  // The thread's own policy, from the kernel: a server may change it from outside (PipeWire
  // through RealtimeKit), which the C library's cached copy would not show.
  watch->processPolicy_.store(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, std::memory_order_release);
  // Counted after the policy's release store, so a reader that acquires a new count also sees that
  // cycle's policy.
  watch->cycles_.fetch_add(1, std::memory_order_acq_rel);
  return 0;
}

int JackServerWatch::onBufferSize(unsigned int frames, void* self) {
  auto* watch = static_cast<JackServerWatch*>(self);
  const std::size_t bytes = jack_port_type_get_buffer_size(watch->client_, JACK_DEFAULT_MIDI_TYPE);
  watch->midiBufferBytes_.store(bytes, std::memory_order_release);
  ofLogVerbose("ofxMidiOut") << "jack: period " << frames << " frames, MIDI buffer " << bytes << " bytes";
  return 0;
}

int JackServerWatch::onLateCycle(void* self) {
  auto* watch = static_cast<JackServerWatch*>(self);
  // Stamps the count reached so far: an xrun after 500 cycles stores 500.
  watch->lastLateCycle_.store(watch->cycles_.load(std::memory_order_acquire), std::memory_order_release);
  return 0;
}

void JackServerWatch::onShutdown(const char* reason, void* self) {
  auto* watch = static_cast<JackServerWatch*>(self);
  // The first caller wins, so onStopped_ runs once even if both shutdown callbacks fire.
  if (watch->stopped_.exchange(true, std::memory_order_acq_rel)) return;
  ofLogVerbose("ofxMidiOut") << "jack: server stopped: " << reason;
  if (watch->onStopped_) watch->onStopped_();
}
