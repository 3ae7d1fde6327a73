#pragma once
// Any thread (the event thread, through ofxMidiOut); the back end runs on its own sender thread.
// Runs the MIDI back end on a thread of its own, so that no call from the frame loop can wait
// on the MIDI system: opening or closing a port takes server round trips, and a server that
// stalls holds them up.
//
// What waits for the thread, and in which order, is MidiSendQueue's: messages, opens and closes
// in the order they were given, port queries ahead of them, a newer bend or controller value in
// the place of one still waiting for a slow output; send() never waits. The sender is what the
// thread does with each: it sends, opens and closes, tries again what the output could not take
// yet, and lets go of a MIDI system that goes away.
//
// The sender knows which notes it has started on the open port (MidiSoundingNotes.h): a note-off
// the output could not take (a server that stalled) is owed (MidiOwedNoteOffs.h) and sent once
// it takes messages again, or at the latest when the port closes, so that no note hangs for
// lack of room or a stall. A message the output
// cannot take yet (a receiver that has stopped reading) waits as long as it takes, unless a port
// change or the end waits behind it: after a second the port left gives way, with one line, and
// what waited for it is dropped (a receiver that reads nothing hears nothing more anyway).
// A program that ends at once (ofEndAtOnce.h) has the sender end those notes then, ahead of
// whatever still waits, and close the port.
//
// Port queries, and the check that answers an open, go ahead of every message
// still queued: a backlog never makes them late. They wait for their answer a bounded time and
// then give up: a query is then unknown, and an open still happens in its place and logs its
// own failure.
//
// When the MIDI system goes away (a JACK server that stops), the sender closes its clients of
// it at once, and looks for a MIDI system again at the next open or port query.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MidiMessages.h"
#include "MidiOutput.h"

class MidiSender {
public:
  struct OpenResult {
    bool ok;
    bool pending;  // no answer in time: the open still happens in order, and logs a failure itself
    std::string error;
    std::uint64_t open;  // this open's number, counted from 1, as MidiOutput::Sent::open gives it
  };

  explicit MidiSender(const std::string& clientName);
  // Delivers what is queued, then closes the port; gives up after a bounded wait with one log
  // line, leaving a stuck thread and its objects behind on purpose.
  ~MidiSender();
  MidiSender(const MidiSender&) = delete;
  MidiSender& operator=(const MidiSender&) = delete;

  void send(const MidiBytes& bytes);
  // Closes any open port first.
  OpenResult open(unsigned int index);
  void close();
  // The number of the open (as OpenResult gives it) whose port went away with its MIDI system
  // (a JACK server that stopped), without a close; 0 for none.
  std::uint64_t lostOpen() const;
  // Unknown (nullopt) when the sender did not answer in time.
  std::optional<int> portCount();
  std::optional<std::string> portName(unsigned int index);
  // The messages the MIDI system took on an open port since the last call, oldest first. They
  // are kept from the first call on: a sender nobody asks keeps none (MidiSentLog.h).
  std::vector<MidiOutput::Sent> takeSent();

  struct State;

private:
  std::shared_ptr<State> state_;  // shared with the thread, which may outlive this object
  std::thread thread_;
  int endAtOnceStep_;
  std::uint64_t opens_ = 0;
};
