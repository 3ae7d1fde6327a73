#pragma once
// The MIDI side of the performance: each gesture's notes, bend and modulation on the port and
// channel chosen with the keys, and the take, the record of what the MIDI system took. It only
// talks to its MIDI output; what the performer is told is the app's business, from what these
// calls return.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "MidiMessages.h"
#include "MidiOutput.h"
#include "MidiSoundingNotes.h"
#include "MidiTake.h"
#include "MidiTakeRecorder.h"
#include "gesture.h"
#include "gestureMapping.h"

class Performance {
public:
  static constexpr const char* kMidiNotResponding = "MIDI NOT RESPONDING";

  explicit Performance(MidiOutput& output);

  // Channel 1 and port 1: starts the take and opens the port.
  void start();

  // The press half: a note from the press height on a window `height` pixels high, with the
  // bend centred and the modulation from lastX on a window `width` pixels wide.
  void startNote(const Gesture& gesture, int width, int height);
  // The drag half: the bend from the distance to the press, the modulation from lastX.
  void bendNote(const Gesture& gesture, int width);
  // The sounding note's note-off, on the port and channel its note-on went to; nothing when no
  // note sounds.
  void endNote();

  // The name of the port stepped to, "" when it cannot be opened; nullopt when the MIDI output
  // did not say how many ports there are, and the port was left as it is.
  std::optional<std::string> nextPort();
  void nextChannel();
  // The name of port portIndex, or kMidiNotResponding when the MIDI output did not answer.
  std::string currentPortName();
  // The port played into: the name of port portIndex, opened first when no port is open (the
  // MIDI system may have come after the start); "" when it cannot be opened, for no name may
  // be shown that nothing is played into; kMidiNotResponding as above.
  std::string currentOutput();

  // Each brings the messages the MIDI output took since it was last asked into the take first,
  // and says whether that made the take full: true once, when it first refuses a message.
  [[nodiscard]] bool recordSent();
  [[nodiscard]] bool clearTake();
  struct FinishedTake {
    MidiTake recording;
    bool becameFull;
  };
  // Ends the take and hands it over; the next one starts now.
  FinishedTake finishTake();
  // Puts back a take handed over whose save failed.
  void restoreTake(MidiTake recording);

  int channel() const { return channel_; }
  int portIndex() const { return portIndex_; }
  MidiTakeRecorder& take() { return take_; }

private:
  // Sends a message on port portIndex, and follows the notes it starts and ends.
  void play(const MidiBytes& message);
  // Opens port portIndex; its name, "" when it did not open, kMidiNotResponding when the MIDI
  // output did not say.
  std::string openCurrentPort();
  // The name the take's track for port portIndex carries.
  void takeUsesCurrentPort(const std::optional<std::string>& name);

  MidiOutput& output_;
  int channel_ = 0;
  int portIndex_ = 0;
  // The note of the latest press; it keeps its value after the release.
  int note_ = 0;
  // The note that still needs its note-off, on the port (by portIndex) and channel it went to.
  MidiSoundingNotes sounding_;
  MidiTakeRecorder take_;
  // The names of the ports the take's messages went to, by the number of their open, and the
  // open of the last message recorded.
  std::map<std::uint64_t, std::string> takePortNames_;
  std::uint64_t takeOpen_ = 0;
};
