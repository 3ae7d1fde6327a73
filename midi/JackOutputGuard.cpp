#include "JackOutputGuard.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>

#include "JackServerWatch.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kServerStopped = "the JACK server has stopped";
const char* const kServerStalled = "the JACK server has stalled";
// JACK keeps each short event in 12 bytes of a port's MIDI buffer (its time, its size and the
// bytes themselves) after a header: a buffer of 32,768 bytes, what jackd 1.9 (1.9.21 in Debian
// 12) gives at every period, takes 2,727 three-byte events, then jack_midi_event_write fails
// with ENOBUFS and jack_midi_event_reserve, which RtMidi's process callback calls, with null.
constexpr std::size_t kBytesPerShortEvent = 12;
constexpr std::size_t kMidiBufferHeaderEvents = 4;
// RtMidi 5.0.0's JACK ring buffer (JACK_RINGBUFFER_SIZE) holds 16,384 bytes, a message taking
// seven (its size as an int, then its bytes).
constexpr std::size_t kRingBufferMessages = 16384 / 7;
// Far longer than a cycle of our watch client is late on a busy machine without realtime
// scheduling (a few hundred milliseconds at worst), short enough that a stalled server's
// messages are given up soon.
constexpr auto kStallTime = std::chrono::seconds(1);
// After a stall, the cycles before the output is trusted again: the cycle the server stopped
// in and the one it runs on resuming are late, and an asynchronous server drops what a client
// wrote in a late cycle, a note-off as well as anything else. Likewise after every cycle the
// server reports late meanwhile.
constexpr std::uint64_t kCyclesAfterAStall = 3;
constexpr std::uint64_t kCyclesAfterALateCycle = 2;
constexpr auto kPollInterval = std::chrono::microseconds(250);
// How long RtMidi's process callback may still be at work after the port closed, at most, on a
// busy machine without realtime scheduling.
constexpr auto kReleaseTime = std::chrono::milliseconds(100);

}  // namespace

std::unique_ptr<JackOutputGuard> JackOutputGuard::connect(const std::string& clientName,
                                                          std::function<void()> onStopped) {
  std::unique_ptr<JackServerWatch> watch = JackServerWatch::connect(clientName, std::move(onStopped));
  if (!watch) return nullptr;
  return std::unique_ptr<JackOutputGuard>(new JackOutputGuard(std::move(watch)));
}

JackOutputGuard::JackOutputGuard(std::unique_ptr<JackServerWatch> watch) : watch_(std::move(watch)) {}

JackOutputGuard::~JackOutputGuard() = default;

bool JackOutputGuard::systemStopped() const { return watch_->serverStopped(); }

std::string JackOutputGuard::stopReason() const { return kServerStopped; }

std::string JackOutputGuard::warning() const {
  if (watch_->serverIsRealtime()) return "";
  // Without realtime scheduling a busy machine makes clients late: a synchronous server then
  // delays its cycles, an asynchronous one drops what a late sender wrote for that cycle and
  // hands a late receiver a cycle's messages twice or not at all.
  return "the JACK server does not run in realtime mode: on a busy machine MIDI messages may arrive late or "
         "be lost (start jackd with --realtime)";
}

bool JackOutputGuard::beforeOpen(std::string& error) {
  if (!systemStopped()) return true;
  error = kServerStopped;
  return false;
}

void JackOutputGuard::afterOpen() { connectedFromCycle_ = watch_->cycles() + 2; }

JackOutputGuard::Verdict JackOutputGuard::beforeSend(std::string& error) {
  if (systemStopped()) {
    error = kServerStopped;
    return Verdict::Refuse;
  }
  if (recovering()) {
    error = kServerStalled;
    return Verdict::Refuse;
  }
  const std::uint64_t now = watch_->cycles();
  if (connectedFromCycle_) {
    if (now < *connectedFromCycle_) return waitForNextCycle(error);
    connectedFromCycle_.reset();
  }
  if (now != thisCycle_) {
    thisCycle_ = now;
    sentThisCycle_ = 0;
  }
  // Only a flood waits here (a stall's backlog, the last messages at the end); a performance
  // sends a few messages a cycle.
  if (sentThisCycle_ >= messagesPerCycle()) return waitForNextCycle(error, Verdict::Full);
  ++sentThisCycle_;
  sentSinceDelivered_ = true;
  return Verdict::Go;
}

int JackOutputGuard::messagesPerCycle() const {
  const std::size_t events = watch_->midiBufferBytes() / kBytesPerShortEvent;
  const std::size_t fits = std::min(events > kMidiBufferHeaderEvents ? events - kMidiBufferHeaderEvents : 0,
                                    kRingBufferMessages);
  // Messages written between two cycles of our watch client can reach one period's buffer
  // together with the previous batch, so each batch is half of what fits.
  return std::max(1, static_cast<int>(fits / 2));
}

JackOutputGuard::Verdict JackOutputGuard::waitForNextCycle(std::string& error, Verdict verdict) {
  if (!stalled()) return verdict;
  error = kServerStalled;
  return Verdict::Refuse;
}

void JackOutputGuard::beforeClose() {
  // Two more cycles after the last message and the receivers have read it.
  if (!sentSinceDelivered_) return;
  sentSinceDelivered_ = false;
  waitForCycle(watch_->cycles() + 2);
}

void JackOutputGuard::beforeRelease() {
  // A callback that read the port before it closed is over once two more cycles have begun, if
  // it runs with realtime scheduling; without it, a busy machine may hold it up a while longer.
  // Later callbacks find no port and touch nothing.
  const auto released = Clock::now() + kReleaseTime;
  waitForCycle(watch_->cycles() + 2);
  std::this_thread::sleep_until(released);
}

bool JackOutputGuard::waitForCycle(std::uint64_t cycle) {
  while (watch_->cycles() < cycle) {
    if (systemStopped() || stalled()) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

bool JackOutputGuard::stalled() {
  const std::uint64_t now = watch_->cycles();
  if (now != lastCycleSeen_) {
    lastCycleSeen_ = now;
    lastCycleSeenAt_ = Clock::now();
  }
  if (Clock::now() - lastCycleSeenAt_ > kStallTime) {
    stalledAtCycle_ = lastCycleSeen_;
    return true;
  }
  return recovering();
}

bool JackOutputGuard::recovering() {
  if (!stalledAtCycle_) return false;
  const std::uint64_t trustedFrom =
      std::max(*stalledAtCycle_ + kCyclesAfterAStall, watch_->lastLateCycle() + kCyclesAfterALateCycle);
  if (watch_->cycles() < trustedFrom) return true;
  stalledAtCycle_.reset();
  return false;
}
