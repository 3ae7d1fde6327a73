// The choice of MIDI system on Linux: the ALSA sequencer, else JACK, else none.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "AlsaSequencerOutput.h"
#include "JackQuirks.h"
#include "MidiBackend.h"
#include "ofLog.h"

namespace {

// The threads libjack starts for a client inherit the scheduling of the thread that opens the
// client, unless the server gives them realtime scheduling itself. Opened from the sender
// thread, which runs with realtime priority where it may, they would run so under a server
// that gives them none (jackd --no-realtime, a PipeWire without realtime scheduling), unlike
// every other client of that server, and hide what the server gives. For the clients' opening,
// the sender thread runs as an ordinary thread.
class OrdinarySchedulingWhileOpening {
public:
  OrdinarySchedulingWhileOpening() {
    lowered_ = pthread_getschedparam(pthread_self(), &policy_, &param_) == 0 && policy_ != SCHED_OTHER;
    if (!lowered_) return;
    const sched_param ordinary{};
    lowered_ = pthread_setschedparam(pthread_self(), SCHED_OTHER, &ordinary) == 0;
  }
  ~OrdinarySchedulingWhileOpening() {
    if (lowered_) pthread_setschedparam(pthread_self(), policy_, &param_);
  }
  OrdinarySchedulingWhileOpening(const OrdinarySchedulingWhileOpening&) = delete;
  OrdinarySchedulingWhileOpening& operator=(const OrdinarySchedulingWhileOpening&) = delete;

private:
  bool lowered_ = false;
  int policy_ = SCHED_OTHER;
  sched_param param_{};
};

}  // namespace

std::unique_ptr<MidiBackend> MidiBackend::choose(const std::string& clientName,
                                                 std::function<void()> onSystemStopped) {
  // Without the device node alsa-lib would print its failure to stderr; there is nothing to try.
  if (::access("/dev/snd/seq", R_OK | W_OK) == 0) {
    std::string error;
    if (auto sequencer = AlsaSequencerOutput::create(clientName, error)) {
      return std::unique_ptr<MidiBackend>(new MidiBackend(std::move(sequencer)));
    }
    ofLogVerbose("ofxMidiOut") << error;
  }
  OrdinarySchedulingWhileOpening ordinary;
  // RtMidi's JACK back end warns on stderr when no server runs, before we can set its error
  // callback (RtMidi 5.0.0's MidiOutJack::connect, from the constructor: thestk/rtmidi#266);
  // our own quiet probe decides first.
  if (auto quirks = JackQuirks::connect(clientName + " watch", std::move(onSystemStopped))) {
    if (auto backend = tryApi(RtMidi::UNIX_JACK, clientName, std::move(quirks))) return backend;
  }
  return none();
}
