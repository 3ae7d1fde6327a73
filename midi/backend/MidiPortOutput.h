#pragma once
// The sender thread only (through MidiBackend).
// An output of our own for a MIDI API where RtMidi's cannot tell what the MIDI system did with a
// message (the ALSA sequencer: AlsaSequencerOutput.h). MidiBackend uses it in RtMidi's place.
#include <cstddef>
#include <string>

class MidiPortOutput {
public:
  virtual ~MidiPortOutput() = default;

  virtual unsigned int portCount() = 0;
  // "" for an index that does not exist.
  virtual std::string portName(unsigned int index) = 0;
  // Closes any open port first. On failure no port is open and `error` says why.
  virtual bool open(unsigned int index, std::string& error) = 0;
  virtual void close() = 0;
  enum class Result {
    Sent,    // the MIDI system took it
    Full,    // the receiver takes no more for now: send it again later
    Gone,    // the port's receiver has gone (`error` says how): nothing more reaches it
    Failed,  // not delivered; `error` says why
  };
  virtual Result send(const unsigned char* bytes, std::size_t size, std::string& error) = 0;
};
