#pragma once
// Any thread: pure functions over the caller's own lane.
// Which waiting message a newer one replaces. A pitch bend or a control change only sets a value
// that the next one of its kind sets again, so while messages wait for a slow output, the newest
// takes the place of the one still waiting, and the receiver hears the newest position at once
// instead of the whole history late. Note messages are never replaced, and nothing is replaced
// across a note message of its channel or across a port change: the bend and modulation a note
// starts with, and the last bend before its note-off, arrive as they were sent.
//
// The newer message takes the oldest waiting one's place rather than going to the end: it then
// leaves as early as the old value would have, and no value waits behind a stream of others.
// Values of different kinds or controllers may so leave in another order than they were sent;
// each sets only its own, and none crosses a note message of its channel, so what a receiver
// ends with, and what each note starts and ends with, is what was sent. (Controllers whose
// meaning depends on an earlier one, as parameter numbers do, are not sent by this program.)
#include <cstddef>
#include <optional>
#include <vector>

#include "MidiMessages.h"

// Whether `newer` sets the same value as `older`: the same kind and channel, and for a control
// change the same controller.
inline bool setsSameValue(const MidiBytes& newer, const MidiBytes& older) {
  if (newer[0] != older[0]) return false;
  return midiKind(newer) != kMidiControlChange || newer[1] == older[1];
}

// Puts the continuous message `newer` in the place of the oldest waiting message of its value in
// `lane` (a sequence of waiting entries, oldest first) since the last note message of its
// channel or port change, and drops the later ones of its value there: the history waiting in
// between goes at once. `messageOf(entry)` gives an entry's bytes to read and write, or null for
// an entry nothing may cross (a port opening or closing). Returns how many entries were
// dropped, or nullopt when nothing waits in its place and `newer` goes at the end.
template <class Lane, class MessageOf>
std::optional<std::size_t> putInPlace(Lane& lane, const MidiBytes& newer, MessageOf messageOf) {
  if (!isContinuousMessage(newer)) return std::nullopt;
  std::vector<std::size_t> sameValue;  // newest first
  for (std::size_t i = lane.size(); i-- > 0;) {
    const MidiBytes* older = messageOf(lane[i]);
    if (older == nullptr) break;
    if (setsSameValue(newer, *older)) {
      sameValue.push_back(i);
    } else if (isNoteMessage(*older) && midiChannel(*older) == midiChannel(newer)) {
      break;
    }
  }
  if (sameValue.empty()) return std::nullopt;
  *messageOf(lane[sameValue.back()]) = newer;
  // Newest first, so the indices still to erase stay valid.
  for (std::size_t k = 0; k + 1 < sameValue.size(); ++k) {
    lane.erase(lane.begin() + static_cast<std::ptrdiff_t>(sameValue[k]));
  }
  return sameValue.size() - 1;
}
