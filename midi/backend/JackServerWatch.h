#pragma once
// Made and asked on the sender thread; its callbacks run on libjack's threads.
// A JACK client of our own, with no ports, that learns when the JACK server goes away. RtMidi's
// JACK back end never learns it (RtMidi 5.0.0's MidiOutJack sets no jack_on_shutdown callback):
// its sendMessage then fills a ring buffer that nobody drains any more and spins for ever, and
// its port list keeps showing the dead server's ports. It also counts
// the server's process cycles, which tells a sender when JACK has taken the messages written
// so far, notes the cycle of the last one the server reported late, follows the size of a
// period's MIDI buffer, which bounds what one cycle carries, and sees how the process thread of
// a client in this process is scheduled.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _jack_client jack_client_t;

class JackServerWatch {
public:
  // Null when no JACK server accepts clients. `onStopped` is called once, on a thread of
  // libjack's, when the server goes away. Also routes libjack's own error and info output into
  // verbose log lines, so a missing server does not print a screenful to the console.
  static std::unique_ptr<JackServerWatch> connect(const std::string& clientName, std::function<void()> onStopped);
  ~JackServerWatch();
  JackServerWatch(const JackServerWatch&) = delete;
  JackServerWatch& operator=(const JackServerWatch&) = delete;

  bool serverStopped() const { return stopped_.load(std::memory_order_acquire); }
  std::uint64_t cycles() const { return cycles_.load(std::memory_order_acquire); }
  // The cycle count when the server last reported a late cycle (an xrun); 0 before any. An
  // asynchronous server drops what a late client wrote in that cycle.
  std::uint64_t lastLateCycle() const { return lastLateCycle_.load(std::memory_order_acquire); }
  // The bytes of one port's MIDI buffer at the period the server runs now.
  std::size_t midiBufferBytes() const { return midiBufferBytes_.load(std::memory_order_acquire); }
  // Whether this client's process callback runs with realtime scheduling (SCHED_FIFO or
  // SCHED_RR), as RtMidi's does beside it. Waits for the first cycle at most `wait`; unknown
  // (nullopt) when none came. Not jack_is_realtime(): PipeWire's libjack (0.3.65) answers 1
  // however its threads run.
  std::optional<bool> processThreadIsRealtime(std::chrono::milliseconds wait) const;
  // Whether the library that serves JACK clients in this process is PipeWire's.
  static bool isPipeWire();

private:
  JackServerWatch(jack_client_t* client, std::function<void()> onStopped);
  static void onShutdown(const char* reason, void* self);
  static int onProcess(unsigned int frames, void* self);
  static int onBufferSize(unsigned int frames, void* self);
  static int onLateCycle(void* self);

  jack_client_t* client_;
  std::function<void()> onStopped_;
  std::atomic<bool> stopped_{false};
  std::atomic<std::uint64_t> cycles_{0};
  std::atomic<std::uint64_t> lastLateCycle_{0};
  std::atomic<std::size_t> midiBufferBytes_{0};
  // The process thread's scheduling policy at the last cycle, -1 before the first.
  std::atomic<int> processPolicy_{-1};
};
