#pragma once
// The sender thread only (through MidiBackend).
// MIDI output on the ALSA sequencer through a client of our own, in place of RtMidi's. RtMidi
// 5.0.0's MidiOutAlsa::sendMessage puts each event into alsa-lib's output buffer
// (snd_seq_event_output) and ignores what snd_seq_drain_output returns. A receiver that stops
// reading fills its input pool (200 events), the kernel refuses every later event with EAGAIN,
// and RtMidi calls each refused one sent while it waits in that buffer: a note-off then comes
// only with the next message, or never, and once the buffer's 16 KiB (585 events) are full every
// message fails and is lost. Here each event goes straight to the sequencer
// (snd_seq_event_output_direct), and a refusal is told as such: the output is behind, and the
// message waits with the sender, where a newer value may take its place. A receiver with no
// room left is told the same way before the kernel has to refuse it anything.
//
// The client also reads the system's announcements, so that a receiver that leaves (its client
// ends, its port goes, the connection is removed) is told at the next message instead of the
// messages going to no one in silence.
//
// Ports are listed and named as RtMidi 5.0.0 lists the ALSA output ports: every port of a
// client other than the system's that takes subscribed writes and is a MIDI, synth or
// application port, in client order, named "client:port C:P" ("Midi Through:Midi Through
// Port-0 14:0").
#include <alsa/asoundlib.h>

#include <memory>
#include <optional>
#include <string>

#include "MidiPortOutput.h"

class AlsaSequencerOutput final : public MidiPortOutput {
public:
  // Null, with the reason in `error`, when no sequencer client can be made.
  static std::unique_ptr<AlsaSequencerOutput> create(const std::string& clientName, std::string& error);
  ~AlsaSequencerOutput() override;
  AlsaSequencerOutput(const AlsaSequencerOutput&) = delete;
  AlsaSequencerOutput& operator=(const AlsaSequencerOutput&) = delete;

  unsigned int portCount() override;
  std::string portName(unsigned int index) override;
  bool open(unsigned int index, std::string& error) override;
  void close() override;
  Result send(const unsigned char* bytes, std::size_t size, std::string& error) override;

private:
  AlsaSequencerOutput(snd_seq_t* seq, snd_midi_event_t* coder, int port);
  // The address of output port `index`, in RtMidi's order.
  std::optional<snd_seq_addr_t> portAddress(unsigned int index);
  // Reads the announcements that have come; sets `gone_` when one says the receiver left.
  void readAnnouncements();
  // Whether our connection to `dest_` is still there.
  bool stillConnected();

  snd_seq_t* seq_;
  int fd_;  // the sequencer's device, for what alsa-lib does not ask the kernel
  snd_midi_event_t* coder_;
  snd_seq_addr_t self_;                  // our port
  std::optional<snd_seq_addr_t> dest_;  // the port we are connected to
  std::string destName_;
  std::string gone_;  // how the receiver left, once it has
};
