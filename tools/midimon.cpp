// midimon: prints every MIDI message that reaches its two JACK input ports, one line each.
//
//   midimon [SERVER]     (default: JACK_DEFAULT_SERVER, else the default server)
//
//   90 42 64  note-on  ch 1  note 66  vel 100  port 1
//
// Runs until SIGINT or SIGTERM. Lines are flushed one by one, for a reader on a pipe.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "JackReceiver.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

std::string describe(const std::vector<unsigned char>& bytes) {
  if (bytes.size() != 3) return "other";
  const std::string channel = "ch " + std::to_string((bytes[0] & 0x0F) + 1);
  const std::string first = std::to_string(bytes[1]);
  const std::string second = std::to_string(bytes[2]);
  switch (bytes[0] & 0xF0) {
    case 0x90: return "note-on  " + channel + "  note " + first + "  vel " + second;
    case 0x80: return "note-off  " + channel + "  note " + first + "  vel " + second;
    case 0xB0: return "control  " + channel + "  ctl " + first + "  value " + second;
    case 0xE0: return "pitch-bend  " + channel + "  value " + std::to_string(bytes[1] | (bytes[2] << 7));
    default: return "other";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string server = argc > 1 ? argv[1] : "";
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  try {
    JackReceiver receiver(server, "midimon");
    std::fprintf(stderr, "midimon: listening on %s and %s\n", receiver.portName(0).c_str(),
                 receiver.portName(1).c_str());
    while (stopRequested == 0) {
      if (!receiver.waitForEvents(1, std::chrono::milliseconds(100))) continue;
      for (const ReceivedEvent& event : receiver.takeEvents()) {
        std::printf("%s  %s  port %d\n", hexBytes(event.bytes).c_str(), describe(event.bytes).c_str(), event.port);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "midimon: %s\n", e.what());
    return 1;
  }
  return 0;
}
