#pragma once
// Runs the MIDI back end on a thread of its own, fed through a bounded queue, so that no call
// from the frame loop can wait on the MIDI system: RtMidi's JACK send spins for ever once the
// server has died, and opening or closing a port takes server round trips.
//
// Commands run in the order they were given. send() never waits: when the queue is full the
// message is dropped, with one log line per episode of dropping, none while the output is
// failing anyway. The other calls wait for their answer a bounded time and give up with a
// "not responding" answer; an open that was not answered in time still happens.
#include <array>
#include <memory>
#include <string>
#include <thread>

class MidiSender {
public:
  struct OpenResult {
    bool ok;
    bool pending;  // no answer in time: the open still happens in order, and logs a failure itself
    std::string error;
  };

  explicit MidiSender(const std::string& clientName);
  // Delivers what is queued, then closes the port; gives up after a bounded wait with one log
  // line, leaving a stuck thread and its objects behind on purpose.
  ~MidiSender();
  MidiSender(const MidiSender&) = delete;
  MidiSender& operator=(const MidiSender&) = delete;

  void send(const std::array<unsigned char, 3>& bytes);
  // Closes any open port first.
  OpenResult open(unsigned int index);
  void close();
  int portCount();
  std::string portName(unsigned int index);

  struct State;

private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};
