/*
 * Holds at most one owed note-off per channel and pitch, found by linear search. A second one for
 * the same note keeps the first one's place and velocity.
 */
#include "MidiOwedNoteOffs.h"

#include <algorithm>

void MidiOwedNoteOffs::owe(const MidiBytes& noteOff) {
  const auto sameNote = [&](const MidiBytes& owed) { return namesSameNote(owed, noteOff); };
  if (std::none_of(owed_.begin(), owed_.end(), sameNote)) owed_.push_back(noteOff);
}

void MidiOwedNoteOffs::paid(const MidiBytes& noteOff) {
  const auto sameNote = [&](const MidiBytes& owed) { return namesSameNote(owed, noteOff); };
  owed_.erase(std::remove_if(owed_.begin(), owed_.end(), sameNote), owed_.end());
}
