// The choice of MIDI system on Linux: the ALSA sequencer, else JACK, else none.
#include <unistd.h>

#include "AlsaSequencerOutput.h"
#include "JackOutputGuard.h"
#include "MidiBackend.h"
#include "ofLog.h"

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
  // RtMidi's JACK back end warns on stderr when no server runs, before we can set its error
  // callback (RtMidi 5.0.0's MidiOutJack::connect, from the constructor: thestk/rtmidi#266);
  // our own quiet probe decides first.
  if (auto guard = JackOutputGuard::connect(clientName + " watch", std::move(onSystemStopped))) {
    if (auto backend = tryApi(RtMidi::UNIX_JACK, clientName, std::move(guard))) return backend;
  }
  return none();
}
