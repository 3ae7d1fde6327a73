#pragma once
// A receiving JACK client for tests and tools: two MIDI input ports, "in0" and "in1", that
// record every event they receive. The ports are registered in that order, so to a sender
// that lists the server's MIDI inputs (RtMidi) they are consecutive, in0 first; on a server
// with no other receiver they are ports 0 and 1.
//
//   JackReceiver receiver;                          // JACK_DEFAULT_SERVER, else the default
//   ...send...
//   ASSERT_TRUE(receiver.waitForEvents(3, std::chrono::seconds(2)));
//   receiver.events()[0].bytes == std::vector<unsigned char>{0x90, 60, 100}
//
// Thread-safe: events arrive on JACK's process thread and are read from any other.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct ReceivedEvent {
  int port;                                        // 0 for in0, 1 for in1
  std::vector<unsigned char> bytes;
  std::chrono::steady_clock::time_point received;  // when the process cycle handed it over
};

// The bytes as upper-case hex pairs separated by spaces: "90 3C 64".
std::string hexBytes(const std::vector<unsigned char>& bytes);

class JackReceiver {
public:
  // serverName "" means the server JACK_DEFAULT_SERVER names, else the default server. Throws
  // std::runtime_error("no JACK server ... reachable ...") when none accepts the client.
  explicit JackReceiver(const std::string& serverName = "", const std::string& clientName = "mc-receiver");
  ~JackReceiver();
  JackReceiver(const JackReceiver&) = delete;
  JackReceiver& operator=(const JackReceiver&) = delete;

  // Full JACK name of input port 0 or 1, "client:in1" (JACK may have renamed the client).
  std::string portName(int port) const;

  // True as soon as at least `count` events are held; false when the timeout passes first.
  bool waitForEvents(std::size_t count, std::chrono::milliseconds timeout) const;
  // The events held, oldest first.
  std::vector<ReceivedEvent> events() const;
  // The events held, oldest first; they are no longer held afterwards.
  std::vector<ReceivedEvent> takeEvents();

  // The cycles the server reported late (xruns) since this receiver started. On an asynchronous
  // server a late cycle may lose MIDI between clients; a synchronous one delays the cycle instead.
  int lateCycles() const;
  // "" when no cycle was late after the count `since`, else one line (with its newline) saying how
  // many and what they cost: for a test that failed to print beside its failure. The line says
  // that JACK lost the MIDI: an asynchronous server drops what a late client wrote, and a
  // synchronous one runs the cycle without a client that is later than its timeout. The test
  // main then counts the case as lost to JACK, not failed (TestMain.h): asking for the note is
  // what tells it.
  std::string lateCyclesNote(int since = 0) const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};
