// The press starts a note from its height, dragging bends it and moves the modulation wheel,
// the release ends it. Every note-on gets exactly one note-off, on the port and the channel
// the note-on went to, so no note is left hanging.
//
// The take holds the messages as the MIDI system took them, at the time it took them (a value
// replaced while it waited for a slow output is not in the take), brought over every frame and
// before the take ends; its file is made beside the loop with the picture.
#include "performance.h"

#include <utility>

namespace {
constexpr int kVelocity = 100;
constexpr int kModulationWheel = 1;
constexpr int kBendCentre = 8192;
}  // namespace

Performance::Performance(MidiOutput& output) : output_(output) {}

void Performance::start() {
  channel_ = 1;
  portIndex_ = 1;
  take_.clear(MidiTakeRecorder::Clock::now());
  // From here on the output keeps what it sends, for the take.
  output_.takeSent();
  openCurrentPort();
}

std::string Performance::openCurrentPort() {
  output_.openPort(static_cast<unsigned int>(portIndex_));
  if (!output_.isOpen()) return {};
  const std::optional<std::string> name = output_.getOutPortName(static_cast<unsigned int>(portIndex_));
  takeUsesCurrentPort(name);
  return name.value_or(kMidiNotResponding);
}

void Performance::startNote(const Gesture& gesture, int width, int height) {
  // A second press while a note sounds (another button) ends that note first.
  endNote();
  note_ = noteFromHeight(gesture.pressY, height);
  play(midiPitchBend(channel_, kBendCentre));
  play(midiControlChange(channel_, kModulationWheel, modulationFromX(gesture.lastX, width)));
  play(midiNoteOn(channel_, note_, kVelocity));
}

void Performance::bendNote(const Gesture& gesture, int width) {
  play(midiPitchBend(channel_, bendFromDrag(gesture.pressY, gesture.lastY)));
  play(midiControlChange(channel_, kModulationWheel, modulationFromX(gesture.lastX, width)));
}

void Performance::endNote() {
  // The open port is the one the note went to: a port change ends the note first.
  for (const MidiPortMessage& noteOff : sounding_.noteOffs(kVelocity)) output_.send(noteOff.bytes);
  sounding_.clear();
}

void Performance::play(const MidiBytes& message) {
  output_.send(message);
  sounding_.follow({static_cast<std::uint32_t>(portIndex_), message});
}

std::optional<std::string> Performance::nextPort() {
  const std::optional<int> count = output_.getNumOutPorts();
  // An unanswered count says nothing about the ports (the MIDI system is stalled): closing the
  // port now would silence the performer for nothing.
  if (!count) return std::nullopt;
  // With no ports there is nothing to step to: keep the port closed and the index as it is.
  if (*count <= 0) {
    endNote();
    output_.closePort();
    return currentPortName();
  }
  // The sounding note ends on the port it started on, before that port closes.
  endNote();
  output_.closePort();
  portIndex_ = (portIndex_ + 1) % *count;
  return openCurrentPort();
}

void Performance::nextChannel() {
  ++channel_;
  if (channel_ > 16) channel_ = 1;
}

std::string Performance::currentPortName() {
  return output_.getOutPortName(static_cast<unsigned int>(portIndex_)).value_or(kMidiNotResponding);
}

std::string Performance::currentOutput() {
  if (output_.isOpen()) return currentPortName();
  // Only a port that exists is tried: the open at the start has already said why one that
  // does not cannot be opened.
  const std::optional<int> count = output_.getNumOutPorts();
  if (!count) return kMidiNotResponding;
  if (portIndex_ >= *count) return {};
  return openCurrentPort();
}

bool Performance::recordSent() {
  bool becameFull = false;
  for (const MidiOutput::Sent& sent : output_.takeSent()) {
    if (sent.open != takeOpen_) {
      // The port names of opens before this one are no longer needed.
      takePortNames_.erase(takePortNames_.begin(), takePortNames_.lower_bound(sent.open));
      if (!takePortNames_.empty() && takePortNames_.begin()->first == sent.open) {
        take_.usePort(takePortNames_.begin()->second);
      }
      takeOpen_ = sent.open;
    }
    if (take_.record(sent.bytes, sent.when)) becameFull = true;
  }
  return becameFull;
}

bool Performance::clearTake() {
  const bool becameFull = recordSent();
  take_.clear(MidiTakeRecorder::Clock::now());
  return becameFull;
}

Performance::FinishedTake Performance::finishTake() {
  const bool becameFull = recordSent();
  return {take_.finish(MidiTakeRecorder::Clock::now()), becameFull};
}

void Performance::restoreTake(MidiTake recording) { take_.restore(std::move(recording)); }

void Performance::takeUsesCurrentPort(const std::optional<std::string>& name) {
  // Messages of this open may still wait in the sender: the take learns the name when they come.
  takePortNames_[output_.lastOpen()] = name.value_or("port " + std::to_string(portIndex_));
}
