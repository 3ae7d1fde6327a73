/*
 * Keeps every event the receiver has handed over in events_, in arrival order. Each public read
 * first moves whatever the receiver still holds into that list, so an index taken from size()
 * stays a valid mark for a later waitFor until clear() empties both. Waits poll rather than block,
 * since arrival times come from the receiver's own stamps.
 */
#include "midiLog.h"

#include <thread>

#include "monotonicClock.h"

namespace {

// The receiver stamps events itself; waiting only decides when to look again.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

// An event with no bytes has kind 0, which matches none of the kinds waited for.
unsigned char kindOf(const ReceivedEvent& event) { return event.bytes.empty() ? 0 : event.bytes[0] & 0xF0; }

}  // namespace

void MidiLog::takeHeld() {
  for (ReceivedEvent& event : receiver_.takeEvents()) events_.push_back(std::move(event));
}

void MidiLog::clear() {
  receiver_.takeEvents();
  events_.clear();
}

std::size_t MidiLog::size() {
  takeHeld();
  return events_.size();
}

const std::vector<ReceivedEvent>& MidiLog::events() {
  takeHeld();
  return events_;
}

std::size_t MidiLog::countKind(unsigned char kind, std::size_t from) const {
  std::size_t count = 0;
  for (std::size_t i = from; i < events_.size(); ++i) count += kindOf(events_[i]) == kind ? 1 : 0;
  return count;
}

bool MidiLog::waitFor(unsigned char kind, std::size_t count, std::size_t from, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    takeHeld();
    if (countKind(kind, from) >= count) return true;
    // The deadline is checked only after a fresh take, so an answer that arrives just before it
    // still counts; a wait can overrun by one 2 ms poll.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::vector<TimedBend> MidiLog::bends() {
  takeHeld();
  std::vector<TimedBend> bends;
  for (const ReceivedEvent& event : events_) {
    if (kindOf(event) != kPitchBend || event.bytes.size() < 3) continue;
    // Bends shorter than three bytes are skipped. The 14-bit value takes its low seven bits from
    // the first data byte and its high seven from the second: bytes 0x00 and 0x40 give 8192.
    bends.push_back({event.bytes[1] | (event.bytes[2] << 7), monotonicNanos(event.received)});
  }
  return bends;
}

std::vector<int64_t> MidiLog::times() {
  takeHeld();
  std::vector<int64_t> times;
  times.reserve(events_.size());
  for (const ReceivedEvent& event : events_) times.push_back(monotonicNanos(event.received));
  return times;
}
