#pragma once
// Called on the event thread.
// What a performance needs of a MIDI output, and all it may ask of one: one port at a time,
// short channel messages as bytes (MidiMessages.h builds them), and the messages the MIDI
// system took, for the take. ofxMidiOut is the real one; tests play into a recording one.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MidiMessages.h"

class MidiOutput {
public:
  // A message as the MIDI system took it on an open port: a value replaced while it waited for
  // a slow output never is. `open` is the number of the open it went out on (see lastOpen()).
  struct Sent {
    MidiBytes bytes;
    std::chrono::steady_clock::time_point when;
    std::uint64_t open;
  };

  virtual ~MidiOutput() = default;

  // Closes any open port first; false when the port does not exist now or cannot be opened.
  virtual bool openPort(unsigned int portNumber) = 0;
  // Safe when no port is open.
  virtual void closePort() = 0;
  // The ports that exist now. Unknown (nullopt) when the MIDI output did not answer in time.
  virtual std::optional<int> getNumOutPorts() = 0;
  // "" for an index that does not exist. Unknown as above.
  virtual std::optional<std::string> getOutPortName(unsigned int portNumber) = 0;
  // Whether the last open succeeded or is still under way, and neither a close came since nor
  // did the port go away with its MIDI system.
  virtual bool isOpen() const = 0;
  // The number of the last openPort(), counted from 1; 0 before the first.
  virtual std::uint64_t lastOpen() const = 0;

  // One short channel message on the open port; with no port open nothing is sent.
  virtual void send(const MidiBytes& message) = 0;

  // The messages the MIDI system took since the last call, in the order taken. Messages are
  // kept from the first call on: an output nobody asks holds none.
  virtual std::vector<Sent> takeSent() = 0;
};
