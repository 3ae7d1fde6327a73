#pragma once
// Made and asked on the sender thread; its callbacks run on libjack's threads.
// A JACK client of our own, with no ports, that learns when the JACK server goes away. RtMidi's
// JACK back end never learns it (RtMidi 5.0.0's MidiOutJack sets no jack_on_shutdown callback):
// its sendMessage then fills a ring buffer that nobody drains any more and spins for ever, and
// its port list keeps showing the dead server's ports. It also counts
// the server's process cycles, which tells a sender when JACK has taken the messages written
// so far, notes the cycle of the last one the server reported late, and follows the size of a
// period's MIDI buffer, which bounds what one cycle carries.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
  // Whether the server runs its process cycles with realtime scheduling.
  bool serverIsRealtime() const;

private:
  JackServerWatch(jack_client_t* client, std::function<void()> onStopped);
  static void onShutdown(int code, const char* reason, void* self);
  static int onProcess(unsigned int frames, void* self);
  static int onBufferSize(unsigned int frames, void* self);
  static int onLateCycle(void* self);

  jack_client_t* client_;
  std::function<void()> onStopped_;
  std::atomic<bool> stopped_{false};
  std::atomic<std::uint64_t> cycles_{0};
  std::atomic<std::uint64_t> lastLateCycle_{0};
  std::atomic<std::size_t> midiBufferBytes_{0};
};
