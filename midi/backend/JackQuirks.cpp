#include "JackQuirks.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>

#include "JackServerWatch.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kServerStopped = "the JACK server has stopped";
const char* const kServerStalled = "the JACK server has stalled";
// What one cycle can carry from a port differs between the JACK servers a performer runs, and
// one share fits both: PipeWire's. jackd 1.9 (1.9.21 in Debian 12) keeps each short event in 12
// bytes of a port's MIDI buffer, which is 32,768 bytes at every period, takes 2,727 three-byte
// events and refuses the rest one by one (jack_midi_event_reserve, which RtMidi's process callback
// calls, gives null). PipeWire's libjack (0.3.65) takes every write, then hands the port's events
// to the graph as a sequence of controls in a buffer of the same size, 24 bytes an event after
// a 16-byte header: 1,364 events; with one more, the whole cycle's sequence is lost.
constexpr std::size_t kBytesPerShortEvent = 24;
constexpr std::size_t kMidiBufferHeaderBytes = 16;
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
// A client's first cycle comes within a period (21 ms at JACK's default); this is ten of them.
constexpr auto kFirstCycleWait = std::chrono::milliseconds(250);

}  // namespace

std::unique_ptr<JackQuirks> JackQuirks::connect(const std::string& clientName,
                                                          std::function<void()> onStopped) {
  std::unique_ptr<JackServerWatch> watch = JackServerWatch::connect(clientName, std::move(onStopped));
  if (!watch) return nullptr;
  return std::unique_ptr<JackQuirks>(new JackQuirks(std::move(watch)));
}

JackQuirks::JackQuirks(std::unique_ptr<JackServerWatch> watch) : watch_(std::move(watch)) {}

JackQuirks::~JackQuirks() = default;

bool JackQuirks::systemStopped() const { return watch_->serverStopped(); }

std::string JackQuirks::stopReason() const { return kServerStopped; }

std::string JackQuirks::warning() const {
  // Without realtime scheduling a busy machine makes clients late: a synchronous server then
  // delays its cycles, an asynchronous one drops what a late sender wrote for that cycle and
  // hands a late receiver a cycle's messages twice or not at all. How our own process callback
  // runs says how RtMidi's, in the same process and on the same server, runs.
  const std::optional<bool> realtime = watch_->processThreadIsRealtime(kFirstCycleWait);
  if (!realtime || *realtime) return "";
  const char* const risk = ": on a busy machine MIDI messages may arrive late or be lost";
  if (JackServerWatch::isPipeWire()) {
    return std::string("PipeWire does not run its JACK clients in realtime mode") + risk +
           " (let PipeWire use realtime scheduling: RealtimeKit, or a realtime priority limit for its user)";
  }
  return std::string("the JACK server does not run in realtime mode") + risk + " (start jackd with --realtime)";
}

bool JackQuirks::beforeOpen(std::string& error) {
  if (!systemStopped()) return true;
  error = kServerStopped;
  return false;
}

void JackQuirks::afterOpen() { connectedFromCycle_ = watch_->cycles() + 2; }

JackQuirks::Verdict JackQuirks::beforeSend(std::string& error) {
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

int JackQuirks::messagesPerCycle() const {
  const std::size_t bytes = watch_->midiBufferBytes();
  const std::size_t events = bytes > kMidiBufferHeaderBytes ? (bytes - kMidiBufferHeaderBytes) / kBytesPerShortEvent : 0;
  const std::size_t fits = std::min(events, kRingBufferMessages);
  // Messages written between two cycles of our watch client can reach one period's buffer
  // together with the previous batch, so each batch is half of what fits.
  return std::max(1, static_cast<int>(fits / 2));
}

JackQuirks::Verdict JackQuirks::waitForNextCycle(std::string& error, Verdict verdict) {
  if (!stalled()) return verdict;
  error = kServerStalled;
  return Verdict::Refuse;
}

void JackQuirks::beforeClose() {
  // Two more cycles after the last message and the receivers have read it.
  if (!sentSinceDelivered_) return;
  sentSinceDelivered_ = false;
  waitForCycle(watch_->cycles() + 2);
}

void JackQuirks::beforeRelease() {
  // A callback that read the port before it closed is over once two more cycles have begun, if
  // it runs with realtime scheduling; without it, a busy machine may hold it up a while longer.
  // Later callbacks find no port and touch nothing.
  const auto released = Clock::now() + kReleaseTime;
  waitForCycle(watch_->cycles() + 2);
  std::this_thread::sleep_until(released);
}

bool JackQuirks::waitForCycle(std::uint64_t cycle) {
  while (watch_->cycles() < cycle) {
    if (systemStopped() || stalled()) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

bool JackQuirks::stalled() {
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

bool JackQuirks::recovering() {
  if (!stalledAtCycle_) return false;
  const std::uint64_t trustedFrom =
      std::max(*stalledAtCycle_ + kCyclesAfterAStall, watch_->lastLateCycle() + kCyclesAfterALateCycle);
  if (watch_->cycles() < trustedFrom) return true;
  stalledAtCycle_.reset();
  return false;
}
