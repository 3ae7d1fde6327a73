/*
 * Runs a JACK client with no ports, never starting a server, whose callbacks on libjack's threads
 * keep atomic state for the sender thread to read: process cycles counted, the cycle of the last
 * xrun, the MIDI buffer size and a stopped flag. Each callback gets the watch as its context
 * pointer and is registered before jack_activate; the destructor closes the client, which ends the
 * callbacks.
 */
#include "JackServerWatch.h"

#include <jack/jack.h>

#include "ofLog.h"

namespace {

void logJackMessage(const char* text) { ofLogVerbose("ofxMidiOut") << "jack: " << text; }

}  // namespace

std::unique_ptr<JackServerWatch> JackServerWatch::connect(const std::string& clientName,
                                                          std::function<void()> onStopped) {
  // Set before jack_client_open, so a failing open's messages already go to the verbose log.
  jack_set_error_function(logJackMessage);
  jack_set_info_function(logJackMessage);
  jack_status_t status;
  // JackNoStartServer: with no server running the open fails instead of launching one, and connect
  // returns null.
  jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (client == nullptr) return nullptr;
  std::unique_ptr<JackServerWatch> watch(new JackServerWatch(client, std::move(onStopped)));
  watch->midiBufferBytes_.store(jack_port_type_get_buffer_size(client, JACK_DEFAULT_MIDI_TYPE));
  jack_on_info_shutdown(
      client, [](jack_status_t code, const char* reason, void* self) { onShutdown(code, reason, self); },
      watch.get());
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

bool JackServerWatch::serverIsRealtime() const { return jack_is_realtime(client_) != 0; }

int JackServerWatch::onProcess(unsigned int, void* self) {
  // Runs on JACK's process thread once per cycle, so it only does an atomic increment, nothing
  // that blocks.
  static_cast<JackServerWatch*>(self)->cycles_.fetch_add(1, std::memory_order_acq_rel);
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
  // Stamps the count of cycles so far, so a sender can wait a few cycles past the late one.
  watch->lastLateCycle_.store(watch->cycles_.load(std::memory_order_acquire), std::memory_order_release);
  return 0;
}

void JackServerWatch::onShutdown(int, const char* reason, void* self) {
  auto* watch = static_cast<JackServerWatch*>(self);
  // Set before the callback runs, so onStopped_ already sees serverStopped() true.
  watch->stopped_.store(true, std::memory_order_release);
  ofLogVerbose("ofxMidiOut") << "jack: server stopped: " << reason;
  if (watch->onStopped_) watch->onStopped_();
}
