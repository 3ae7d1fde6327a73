#pragma once
// Called on the event thread, where the app's hooks run (in a test or a benchmark, the thread
// that made it); the MIDI goes out on the sender thread (MidiSender.h).
// MIDI output: one port at a time, short channel messages. The kit's calls build the messages
// (MidiMessages.h); the program's performance hands over bytes through MidiOutput.
//
// Back end: on Linux the ALSA sequencer when it can be opened, else JACK when a server runs,
// else none (no ports, every open fails); on Windows and macOS RtMidi's own choice. A MIDI
// system that goes away (a JACK server that stops) is let go at once, and the next port query
// or open looks for one again, so a server that is started again is found.
// No call waits on the MIDI system: messages go to a sender thread through a bounded queue, in
// the order they were sent, relative to port opens and closes too; queries wait a bounded time
// and are then unknown. An output slower than the performer never builds up a backlog: while
// messages wait for it, a newer bend or controller value replaces the one still waiting, never
// across a note message of its channel, and notes are never dropped (see MidiSender.h).
// Failures become error log lines of module "ofxMidiOut", the MIDI library's warnings warning
// lines, and a JACK server without realtime scheduling one warning line (it loses MIDI on a
// busy machine); success is silent; nothing throws.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MidiOutput.h"

class MidiSender;

class ofxMidiOut : public MidiOutput {
public:
  explicit ofxMidiOut(const std::string& clientName = "ofxMidiOut Client");
  // Closes the port after delivering what is queued; waits about two seconds at most.
  ~ofxMidiOut() override;
  ofxMidiOut(const ofxMidiOut&) = delete;
  ofxMidiOut& operator=(const ofxMidiOut&) = delete;

  // Closes any open port first. False, with the line "couldn't open port N: reason", when the
  // port does not exist now or the MIDI system refuses it.
  bool openPort(unsigned int portNumber) override;
  // Silent; safe when no port is open.
  void closePort() override;
  // The ports that exist now; 0 with no MIDI system. Unknown (nullopt) when the MIDI output did
  // not answer in time: it is busy with a stalled MIDI system.
  std::optional<int> getNumOutPorts() override;
  // As the MIDI library names it; "" for an index that does not exist. Unknown as above.
  std::optional<std::string> getOutPortName(unsigned int portNumber) override;
  // Whether the last open succeeded or is still under way, and neither a close came since nor
  // did the port go away with its MIDI system.
  bool isOpen() const override;
  // The number of the last openPort(), counted from 1; 0 before the first.
  std::uint64_t lastOpen() const override { return lastOpen_; }

  // With no port open nothing is sent and nothing is reported.
  void send(const MidiBytes& message) override;
  // Channel 1 to 16. Data bytes are the low eight bits of the values given.
  void sendNoteOn(int channel, int pitch, int velocity) { send(midiNoteOn(channel, pitch, velocity)); }
  void sendNoteOff(int channel, int pitch, int velocity) { send(midiNoteOff(channel, pitch, velocity)); }
  void sendControlChange(int channel, int control, int value) { send(midiControlChange(channel, control, value)); }
  // 0 to 16383, centre 8192; sent as its low and high seven bits.
  void sendPitchBend(int channel, int value) { send(midiPitchBend(channel, value)); }

  // On the caller's thread; see MidiOutput::takeSent. The program keeps its take this way.
  std::vector<Sent> takeSent() override;

private:
  std::unique_ptr<MidiSender> sender_;
  bool open_ = false;
  std::uint64_t lastOpen_ = 0;
};
