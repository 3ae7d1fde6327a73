#pragma once
// The sender thread only.
// The JACK version of MidiApiQuirks. RtMidi's JACK back end leaves three things to us:
// (in RtMidi 5.0.0, Debian 12's librtmidi6; a later version may have mended some of them)
// - Its process callback (jackProcessOut) hands everything written since its last cycle to JACK
//   in one period's MIDI buffer and drops each event jack_midi_event_reserve refuses there, and
//   its sendMessage spins once its ring buffer is full (both from thestk/rtmidi#203); PipeWire's
//   libjack takes every event and then loses a cycle that holds too many. We write at most a
//   batch a cycle, sized from the buffer the server gives a port now.
// - MidiOutJack::openPort returns once jack_connect has made the connection, but the server
//   takes the connection into its graph only at a later cycle; what the port carries before
//   then reaches nobody.
// - It ends too early. MidiOutJack::closePort waits (a second at most) for one cycle to take
//   what its ring buffer holds (the fix of thestk/rtmidi#24), then unregisters the port, while
//   the receivers may not have read it yet in that cycle. ~MidiOutJack frees that ring buffer
//   before jack_client_close stops the process callback, so a callback that began before the
//   port closed would read freed memory.
// All of these wait on the process cycles that our own watch client counts, each a bounded time:
// a server that runs no cycle for a second has stalled, and a stalled server must not hold up
// the messages and commands behind it. Once it runs again, its first cycles are late, and an
// asynchronous server drops what a late client wrote (a note-off released during the stall
// went that way, on a busy machine): messages are refused as during the stall until the server
// has run a few cycles on time, and the note-offs among them are sent then.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MidiApiQuirks.h"

class JackServerWatch;

class JackQuirks final : public MidiApiQuirks {
public:
  // Null when no JACK server accepts clients. `onStopped` as for JackServerWatch::connect.
  static std::unique_ptr<JackQuirks> connect(const std::string& clientName, std::function<void()> onStopped);
  ~JackQuirks() override;

  bool systemStopped() const override;
  std::string stopReason() const override;
  // Set when the process threads of our JACK clients run without realtime scheduling.
  std::string warning() const override;
  bool beforeOpen(std::string& error) override;
  void afterOpen() override;
  Verdict beforeSend(std::string& error) override;
  void beforeClose() override;
  void beforeRelease() override;

private:
  explicit JackQuirks(std::unique_ptr<JackServerWatch> watch);
  // Waits until the watch client has seen `cycle`. False when the server stops, or stalls,
  // first.
  bool waitForCycle(std::uint64_t cycle);
  // Notes the cycles seen so far; true when the server has run none for the stall time, and
  // after that until it has run a few cycles on time again.
  bool stalled();
  // After a stall: true until the server has run a few cycles on time again, when a message
  // written now reaches the receivers.
  bool recovering();
  // A message that has to wait for a cycle: `verdict`, or Refuse once the server has stalled.
  Verdict waitForNextCycle(std::string& error, Verdict verdict = Verdict::Wait);
  // How many messages one cycle takes from us now.
  int messagesPerCycle() const;

  std::unique_ptr<JackServerWatch> watch_;
  // The cycle of the last send, and how many messages went out in it.
  std::uint64_t thisCycle_ = 0;
  int sentThisCycle_ = 0;
  bool sentSinceDelivered_ = false;  // messages written since the last wait for delivery
  // Set by an open until its first send: the cycle from which the connection carries messages.
  std::optional<std::uint64_t> connectedFromCycle_;
  // The last cycle count seen, and when it was first seen.
  std::uint64_t lastCycleSeen_ = 0;
  std::chrono::steady_clock::time_point lastCycleSeenAt_ = std::chrono::steady_clock::now();
  // The cycle count the server stalled at, until it runs on time again.
  std::optional<std::uint64_t> stalledAtCycle_;
};
