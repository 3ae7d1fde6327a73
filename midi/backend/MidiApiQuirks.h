#pragma once
// The sender thread only.
// The hooks MidiBackend calls around RtMidi's own calls, for what one MIDI API needs besides
// them so that every message reaches the receiver (RtMidi itself has one implementation per
// API). This base class is the version for the APIs without such quirks (ALSA, Windows,
// CoreMIDI): every hook lets its step go ahead at once. JackQuirks is the version for JACK.
#include <string>

class MidiApiQuirks {
public:
  virtual ~MidiApiQuirks() = default;

  // The MIDI system has gone away: nothing can be opened, sent or closed on it any more.
  virtual bool systemStopped() const { return false; }
  // Why, once it has.
  virtual std::string stopReason() const { return ""; }
  // A line for the performer about this MIDI system, logged once as a warning; "" for none.
  virtual std::string warning() const { return ""; }

  // Before RtMidi opens a port. False, with the reason in `error`, when no port can be opened.
  virtual bool beforeOpen(std::string& /*error*/) { return true; }
  // Right after RtMidi has opened a port.
  virtual void afterOpen() {}
  enum class Verdict { Go, Wait, Full, Refuse };
  // Before RtMidi sends one message: Go; Wait, to be asked again a moment later (the sender
  // answers its queries meanwhile), or Full, the same when what the output carries for now is
  // used up; or Refuse, with the reason in `error`, when the message cannot be delivered and
  // must not be handed to RtMidi.
  virtual Verdict beforeSend(std::string& /*error*/) { return Verdict::Go; }
  // Before RtMidi closes the port: waits, a bounded time, until what was sent has been read.
  virtual void beforeClose() {}
  // After the last close, before RtMidi's output object is destroyed.
  virtual void beforeRelease() {}
};
