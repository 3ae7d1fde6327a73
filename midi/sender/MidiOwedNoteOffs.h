#pragma once
// The sender thread only: a plain value.
// The note-offs the sender still owes the open port: those the output refused (a server that
// stalled) for notes the port sounds, and at an end at once those of every note it sounds,
// oldest first, one for each note. The sender sends them ahead of every later message, so that
// none ends a newer note of its pitch, and at the latest before the port closes. A note-off of
// the same note that goes out meanwhile settles the debt.
#include <vector>

#include "MidiMessages.h"

class MidiOwedNoteOffs {
public:
  bool empty() const { return owed_.empty(); }
  // Owes this note-off, unless one for its note is owed already.
  void owe(const MidiBytes& noteOff);
  // The one to send next. Only when not empty.
  const MidiBytes& oldest() const { return owed_.front(); }
  // A note-off of this note went out: none is owed for it any more.
  void paid(const MidiBytes& noteOff);
  void clear() { owed_.clear(); }

private:
  std::vector<MidiBytes> owed_;  // oldest first
};
