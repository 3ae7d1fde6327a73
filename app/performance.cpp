// The MIDI side of each gesture: the press starts a note from its height, dragging bends it and
// moves the modulation wheel, the release ends it. Every note-on gets exactly one note-off, on
// the port and the channel the note-on went to, so no note is left hanging.
#include "ofApp.h"

namespace {
constexpr int kVelocity = 100;
constexpr int kModulationWheel = 1;
constexpr int kBendCentre = 8192;
}  // namespace

void ofApp::openFirstPort() {
  midiOut.openPort(static_cast<unsigned int>(portIndex));
  if (midiOut.isOpen()) takeUsesCurrentPort(midiOut.getOutPortName(static_cast<unsigned int>(portIndex)));
}

void ofApp::startNote(int y) {
  // A second press while a note sounds (another button) ends that note first.
  endNote();
  note = noteFromHeight(y, ofGetHeight());
  midiOut.sendPitchBend(channel, kBendCentre);
  midiOut.sendControlChange(channel, kModulationWheel, modulationFromX(lastX, ofGetWidth()));
  midiOut.sendNoteOn(channel, note, kVelocity);
  sounding = {true, channel, note};
}

void ofApp::bendNote(int y) {
  midiOut.sendPitchBend(channel, bendFromDrag(pressY, y));
  midiOut.sendControlChange(channel, kModulationWheel, modulationFromX(lastX, ofGetWidth()));
}

void ofApp::endNote() {
  if (!sounding.active) return;
  midiOut.sendNoteOff(sounding.channel, sounding.note, kVelocity);
  sounding.active = false;
}

std::optional<std::string> ofApp::nextPort() {
  const std::optional<int> count = midiOut.getNumOutPorts();
  // An unanswered count says nothing about the ports (the MIDI system is stalled): closing the
  // port now would silence the performer for nothing.
  if (!count) return std::nullopt;
  // With no ports there is nothing to step to: keep the port closed and the index as it is.
  if (*count <= 0) {
    endNote();
    midiOut.closePort();
    return currentPortName();
  }
  // The sounding note ends on the port it started on, before that port closes.
  endNote();
  midiOut.closePort();
  portIndex = (portIndex + 1) % *count;
  midiOut.openPort(static_cast<unsigned int>(portIndex));
  const std::optional<std::string> name = midiOut.getOutPortName(static_cast<unsigned int>(portIndex));
  takeUsesCurrentPort(name);
  return name.value_or(kMidiNotResponding);
}

void ofApp::nextChannel() {
  ++channel;
  if (channel > 16) channel = 1;
}

std::string ofApp::currentPortName() {
  return midiOut.getOutPortName(static_cast<unsigned int>(portIndex)).value_or(kMidiNotResponding);
}
