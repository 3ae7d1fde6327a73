#include "AlsaSequencerOutput.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "AlsaInputPool.h"

namespace {

// What RtMidi 5.0.0 names its output port.
const char* const kPortName = "RtMidi Output";
// Our port sends to its subscribers and receives the System Announce port's events; writable
// without subscribed writes, it stays out of every list of output ports, ours and RtMidi's.
constexpr unsigned int kPortCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE;
constexpr unsigned int kPortType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
// What a port needs to be listed as an output: subscribed writes.
constexpr unsigned int kOutputCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned int kListedTypes =
    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_APPLICATION;
// How many of our events may wait unread at a receiving user client: a burst of a few moves,
// read within milliseconds by any receiver that keeps up.
constexpr int kMostWaitingAtReceiver = 16;
// The longest message this output encodes in one event (this program sends three bytes).
constexpr long kCoderBytes = 16;

bool sameAddress(const snd_seq_addr_t& a, const snd_seq_addr_t& b) { return a.client == b.client && a.port == b.port; }

std::string alsaError(const char* what, int code) { return std::string(what) + ": " + snd_strerror(code); }

// Calls `visit(port info)` for each output port in RtMidi's order until it returns false.
template <class Visit>
void forEachOutputPort(snd_seq_t* seq, Visit visit) {
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    const int number = snd_seq_client_info_get_client(client);
    if (number == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(port, number);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
      if ((snd_seq_port_info_get_type(port) & kListedTypes) == 0) continue;
      if ((snd_seq_port_info_get_capability(port) & kOutputCaps) != kOutputCaps) continue;
      if (!visit(client, port)) return;
    }
  }
}

}  // namespace

std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::create(const std::string& clientName, std::string& error) {
  snd_seq_t* seq = nullptr;
  int code = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (code < 0) {
    error = alsaError("cannot open the ALSA sequencer", code);
    return nullptr;
  }
  snd_midi_event_t* coder = nullptr;
  snd_seq_set_client_name(seq, clientName.c_str());
  const int port = snd_seq_create_simple_port(seq, kPortName, kPortCaps, kPortType);
  code = port;
  if (port >= 0) code = snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  if (code >= 0) code = snd_midi_event_new(kCoderBytes, &coder);
  if (code < 0) {
    error = alsaError("cannot set up the ALSA sequencer client", code);
    snd_seq_close(seq);
    return nullptr;
  }
  return std::unique_ptr<AlsaSequencerOutput>(new AlsaSequencerOutput(seq, coder, port));
}

AlsaSequencerOutput::AlsaSequencerOutput(snd_seq_t* seq, snd_midi_event_t* coder, int port)
    : seq_(seq), coder_(coder) {
  self_.client = static_cast<unsigned char>(snd_seq_client_id(seq));
  self_.port = static_cast<unsigned char>(port);
  pollfd descriptor{};
  snd_seq_poll_descriptors(seq, &descriptor, 1, POLLOUT);
  fd_ = descriptor.fd;
}

AlsaSequencerOutput::~AlsaSequencerOutput() {
  close();
  snd_midi_event_free(coder_);
  snd_seq_close(seq_);
}

unsigned int AlsaSequencerOutput::portCount() {
  unsigned int count = 0;
  forEachOutputPort(seq_, [&](snd_seq_client_info_t*, snd_seq_port_info_t*) {
    ++count;
    return true;
  });
  return count;
}

std::string AlsaSequencerOutput::portName(unsigned int index) {
  std::string name;
  unsigned int i = 0;
  forEachOutputPort(seq_, [&](snd_seq_client_info_t* client, snd_seq_port_info_t* port) {
    if (i++ != index) return true;
    name = std::string(snd_seq_client_info_get_name(client)) + ":" + snd_seq_port_info_get_name(port) + " " +
           std::to_string(snd_seq_port_info_get_client(port)) + ":" + std::to_string(snd_seq_port_info_get_port(port));
    return false;
  });
  return name;
}

std::optional<snd_seq_addr_t> AlsaSequencerOutput::portAddress(unsigned int index) {
  std::optional<snd_seq_addr_t> address;
  unsigned int i = 0;
  forEachOutputPort(seq_, [&](snd_seq_client_info_t*, snd_seq_port_info_t* port) {
    if (i++ != index) return true;
    address = *snd_seq_port_info_get_addr(port);
    return false;
  });
  return address;
}

bool AlsaSequencerOutput::open(unsigned int index, std::string& error) {
  close();
  // What came before this port concerns none of it.
  readAnnouncements();
  const std::optional<snd_seq_addr_t> address = portAddress(index);
  if (!address) {
    error = "no such port";
    return false;
  }
  const int code = snd_seq_connect_to(seq_, self_.port, address->client, address->port);
  if (code < 0) {
    error = alsaError("the ALSA sequencer refused the connection", code);
    return false;
  }
  dest_ = address;
  destName_ = portName(index);
  gone_.clear();
  snd_midi_event_reset_encode(coder_);
  return true;
}

void AlsaSequencerOutput::close() {
  if (!dest_) return;
  // Gone already when its receiver left; nothing to undo then.
  if (gone_.empty()) snd_seq_disconnect_to(seq_, self_.port, dest_->client, dest_->port);
  dest_.reset();
}

MidiPortOutput::Result AlsaSequencerOutput::send(const unsigned char* bytes, std::size_t size, std::string& error) {
  if (!dest_) return Result::Sent;
  readAnnouncements();
  if (!gone_.empty()) {
    error = gone_;
    return Result::Gone;
  }
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  const long used = snd_midi_event_encode(coder_, bytes, static_cast<long>(size), &event);
  if (used < 0 || event.type == SND_SEQ_EVENT_NONE) {
    snd_midi_event_reset_encode(coder_);
    error = "not a complete MIDI message";
    return Result::Failed;
  }
  // A user client with events still unread in its input pool has stopped reading, or reads
  // slower than we send. The output is behind well before that pool is full: the messages wait
  // with us, where a newer value replaces a waiting one, instead of in the kernel, where the
  // receiver would read them all, stale, before the newest. And an event the kernel refuses a
  // full pool marks it overflowed, and the kernel then discards everything waiting there at
  // the receiver's next read, a note-off too (thestk/rtmidi#214).
  const std::optional<AlsaInputPool> pool = alsaClientInputPool(fd_, dest_->client);
  if (pool && pool->waiting >= std::min(kMostWaitingAtReceiver, pool->size - 1)) return Result::Full;
  snd_seq_ev_set_source(&event, self_.port);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  const int code = snd_seq_event_output_direct(seq_, &event);
  if (code >= 0) return Result::Sent;
  // A receiver behind Midi Through (or another writer's) filled up first.
  if (code == -EAGAIN) return Result::Full;
  error = alsaError("the ALSA sequencer refused the message", code);
  return Result::Failed;
}

void AlsaSequencerOutput::readAnnouncements() {
  snd_seq_event_t* event = nullptr;
  int code = 0;
  while ((code = snd_seq_event_input(seq_, &event)) >= 0) {
    if (event == nullptr || !dest_ || !gone_.empty()) continue;
    switch (event->type) {
      case SND_SEQ_EVENT_CLIENT_EXIT:
        if (event->data.addr.client == dest_->client) gone_ = "the receiving port " + destName_ + " has gone";
        break;
      case SND_SEQ_EVENT_PORT_EXIT:
        if (sameAddress(event->data.addr, *dest_)) gone_ = "the receiving port " + destName_ + " has gone";
        break;
      case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
        if (sameAddress(event->data.connect.sender, self_) && sameAddress(event->data.connect.dest, *dest_)) {
          gone_ = "the connection to the port " + destName_ + " was removed";
        }
        break;
      default:
        break;
    }
  }
  // Our own input overflowed, and the kernel discarded what waited in it: ask instead.
  if (code == -ENOSPC && dest_ && gone_.empty() && !stillConnected()) {
    gone_ = "the connection to the port " + destName_ + " was removed";
  }
}

bool AlsaSequencerOutput::stillConnected() {
  snd_seq_port_subscribe_t* subscription;
  snd_seq_port_subscribe_alloca(&subscription);
  snd_seq_port_subscribe_set_sender(subscription, &self_);
  snd_seq_port_subscribe_set_dest(subscription, &*dest_);
  return snd_seq_get_port_subscription(seq_, subscription) == 0;
}
