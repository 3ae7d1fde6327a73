/*
 * Holds one pending note in a string guarded by a mutex; taking it swaps in an empty string, so
 * each note comes back once.
 */
#include "LostMidi.h"

#include <mutex>

namespace {

std::mutex noteMutex;
std::string keptNote;

}  // namespace

void keepLostMidiNote(const std::string& note) {
  std::lock_guard<std::mutex> lock(noteMutex);
  keptNote = note;
}

std::string takeLostMidiNote() {
  std::lock_guard<std::mutex> lock(noteMutex);
  std::string note;
  note.swap(keptNote);
  return note;
}
