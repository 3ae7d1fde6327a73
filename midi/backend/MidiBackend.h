#pragma once
// The sender thread only: the thread that made it; a debug build checks it.
// The one class that talks to RtMidi, whose objects are not meant to be shared between threads,
// or to the output of our own that takes RtMidi's place for one MIDI API (MidiPortOutput.h).
// Every library error comes back as text for our own log line, every library warning becomes a
// warning line, except that a send RtMidi warns about failed; nothing throws out of here.
#include <rtmidi/RtMidi.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "MidiApiQuirks.h"
#include "MidiPortOutput.h"
#include "ofThreadCheck.h"

class MidiBackend {
public:
  // Linux: the ALSA sequencer (our own output) when it can be opened, else JACK when a server runs, else none.
  // Windows and macOS: RtMidi's own choice (WinMM, CoreMIDI). `onSystemStopped` is called, on
  // some other thread, when the MIDI system chosen goes away.
  static std::unique_ptr<MidiBackend> choose(const std::string& clientName, std::function<void()> onSystemStopped);
  // No MIDI system: no ports, every open fails.
  static std::unique_ptr<MidiBackend> none();
  // Closes the port through close(), so what was sent is delivered first, and lets the MIDI
  // system finish with it before RtMidi's output goes.
  ~MidiBackend();
  MidiBackend(const MidiBackend&) = delete;
  MidiBackend& operator=(const MidiBackend&) = delete;

  // False when no MIDI system was found.
  bool hasOutput() const {
    OF_CHECK_THREAD(senderThread_, "MidiBackend::hasOutput");
    return out_ != nullptr || own_ != nullptr;
  }
  // The MIDI system has gone away; this object can only be destroyed.
  bool systemStopped() const {
    OF_CHECK_THREAD(senderThread_, "MidiBackend::systemStopped");
    return quirks_->systemStopped();
  }
  // Why, once it has: "the JACK server has stopped".
  std::string stopReason() const {
    OF_CHECK_THREAD(senderThread_, "MidiBackend::stopReason");
    return quirks_->stopReason();
  }
  // What the performer should know about this MIDI system, or "".
  std::string warning() const {
    OF_CHECK_THREAD(senderThread_, "MidiBackend::warning");
    return hasOutput() ? quirks_->warning() : "";
  }
  unsigned int portCount();
  // "" for an index that does not exist.
  std::string portName(unsigned int index);
  // Whether open() would accept this port now; `error` says why not.
  bool canOpen(unsigned int index, std::string& error);
  // Closes any open port first. On failure the port stays closed and `error` says why.
  bool open(unsigned int index, std::string& error);
  bool portIsOpen() const {
    OF_CHECK_THREAD(senderThread_, "MidiBackend::portIsOpen");
    return portOpen_;
  }
  void close();
  enum class SendResult { Sent, Later, Full, Gone, Failed };
  // Later: the MIDI system cannot take it yet; send it again a moment later. Full: the same,
  // because the output carries no more for now: messages are waiting for it. Gone, with the
  // reason in `error`: the open port's receiver has gone, so neither this message nor any later
  // one reaches it. Failed, with the reason in `error`: it was not delivered. Sent also when no
  // port is open (nothing to do).
  SendResult send(const unsigned char* bytes, std::size_t size, std::string& error);

private:
  // Null when RtMidi cannot create an output of this API.
  static std::unique_ptr<MidiBackend> tryApi(RtMidi::Api api, const std::string& clientName,
                                             std::unique_ptr<MidiApiQuirks> quirks);
  MidiBackend(std::unique_ptr<RtMidiOut> out, std::unique_ptr<MidiApiQuirks> quirks);
  explicit MidiBackend(std::unique_ptr<MidiPortOutput> own);
  static void onLibraryError(RtMidiError::Type type, const std::string& text, void* self);

  std::unique_ptr<MidiApiQuirks> quirks_;
  // Destroyed before the quirks: their own client of the MIDI system outlives RtMidi's.
  std::unique_ptr<RtMidiOut> out_;
  // In RtMidi's place (then out_ is null): the ALSA sequencer.
  std::unique_ptr<MidiPortOutput> own_;
  std::string lastError_;
  bool sending_ = false;  // within RtMidi's sendMessage
  // Ours, not RtMidi's isPortOpen(): after the MIDI system has gone close() leaves RtMidi's port
  // as it is (RtMidi 5.0.0's MidiOutJack::closePort would wait a second for a cycle of the dead
  // server), so RtMidi still calls it open.
  bool portOpen_ = false;
  // The thread that made it, the sender thread.
  ofThreadOwner senderThread_{"the sender thread"};
};
