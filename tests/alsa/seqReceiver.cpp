// alsa_receiver NAME [FROM_CLIENT:FROM_PORT]: an ALSA sequencer client named NAME with one input
// port, optionally subscribed to another port's output. Prints "ready C:P" once it reads, then
// one line per event it reads: when it read it and when the kernel put it into its input pool
// (both CLOCK_MONOTONIC in nanoseconds), the sender "C:P" and the MIDI bytes in hex
// ("1234 1200 130:0 90 3c 64"); "NS overrun" when the kernel reports that its input overflowed
// and discarded what waited in it. SIGSTOP stops its reading, as a stopped program's.
//
// The kernel's stamp says when the sender's event arrived whatever this reader's own speed:
// the port asks the kernel to stamp each event with the real time of a queue of its own at
// delivery, and the queue's time is turned into CLOCK_MONOTONIC with an offset measured anew
// whenever nothing waits to be read.
#include <alsa/asoundlib.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

long long monotonicNanos() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int fail(const char* what, int code) {
  std::fprintf(stderr, "alsa_receiver: %s: %s\n", what, snd_strerror(code));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: alsa_receiver NAME [CLIENT:PORT]\n");
    return 2;
  }
  // Written out whenever nothing more waits to be read: a line at a time would make it read
  // far slower than a performer sends in a guest without KVM, whose file writes are slow.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  snd_seq_t* seq = nullptr;
  int code = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);  // output: the queue's start
  if (code < 0) return fail("open", code);
  snd_seq_set_client_name(seq, argv[1]);
  const int queue = snd_seq_alloc_queue(seq);
  if (queue < 0) return fail("queue", queue);
  if ((code = snd_seq_start_queue(seq, queue, nullptr)) < 0 || (code = snd_seq_drain_output(seq)) < 0) {
    return fail("start queue", code);
  }
  snd_seq_port_info_t* info;
  snd_seq_port_info_alloca(&info);
  snd_seq_port_info_set_name(info, argv[1]);
  snd_seq_port_info_set_capability(info, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
  snd_seq_port_info_set_type(info, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  snd_seq_port_info_set_timestamping(info, 1);
  snd_seq_port_info_set_timestamp_real(info, 1);
  snd_seq_port_info_set_timestamp_queue(info, queue);
  if ((code = snd_seq_create_port(seq, info)) < 0) return fail("port", code);
  const int port = snd_seq_port_info_get_port(info);
  snd_seq_queue_status_t* status;
  snd_seq_queue_status_alloca(&status);
  long long queueToMonotonic = 0;
  const auto measureOffset = [&] {
    if (snd_seq_get_queue_status(seq, queue, status) < 0) return;
    const snd_seq_real_time_t* t = snd_seq_queue_status_get_real_time(status);
    queueToMonotonic = monotonicNanos() - (static_cast<long long>(t->tv_sec) * 1000000000LL + t->tv_nsec);
  };
  measureOffset();
  if (argc == 3) {
    snd_seq_addr_t from{};
    if ((code = snd_seq_parse_address(seq, &from, argv[2])) < 0) return fail("address", code);
    if ((code = snd_seq_connect_from(seq, port, from.client, from.port)) < 0) return fail("connect", code);
  }
  snd_midi_event_t* decoder = nullptr;
  if ((code = snd_midi_event_new(16, &decoder)) < 0) return fail("decoder", code);
  snd_midi_event_no_status(decoder, 1);  // every message with its status byte
  std::printf("ready %d:%d\n", snd_seq_client_id(seq), port);
  for (;;) {
    if (snd_seq_event_input_pending(seq, 0) == 0) {
      std::fflush(stdout);
      measureOffset();
    }
    snd_seq_event_t* event = nullptr;
    code = snd_seq_event_input(seq, &event);
    const long long now = monotonicNanos();
    if (code == -ENOSPC) {
      std::printf("%lld overrun\n", now);
      continue;
    }
    if (code == -EAGAIN || code == -EINTR) continue;
    if (code < 0) return fail("read", code);
    if (event == nullptr) continue;
    unsigned char bytes[16];
    const long size = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
    if (size <= 0) continue;  // not a MIDI message (an announcement of the system's)
    const long long delivered =
        queueToMonotonic + static_cast<long long>(event->time.time.tv_sec) * 1000000000LL + event->time.time.tv_nsec;
    std::printf("%lld %lld %d:%d", now, delivered, event->source.client, event->source.port);
    for (long i = 0; i < size; ++i) std::printf(" %02x", bytes[i]);
    std::printf("\n");
  }
}
