/*
 * Stamps each message with the steady clock as it arrives, but keeps it only after a first take()
 * has turned keeping on.
 */
#include "MidiSentLog.h"

#include <chrono>

void MidiSentLog::add(const MidiBytes& bytes, std::uint64_t open) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (keeping_) sent_.push_back({bytes, std::chrono::steady_clock::now(), open});
}

std::vector<MidiOutput::Sent> MidiSentLog::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  keeping_ = true;
  std::vector<MidiOutput::Sent> taken;
  // Swapping hands over the whole log and leaves it empty for the next call.
  taken.swap(sent_);
  return taken;
}
