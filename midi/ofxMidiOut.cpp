/*
 * Turns note, controller and pitch-bend calls into three-byte channel messages for the MidiSender
 * it owns. It keeps its own open flag, which isOpen checks against the open the sender reports
 * lost. takeSent copies the sender's record of sent messages.
 */
#include "ofxMidiOut.h"

#include "MidiSender.h"
#include "ofLog.h"

namespace {

constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kControlChange = 0xB0;
constexpr int kPitchBend = 0xE0;

}  // namespace

ofxMidiOut::ofxMidiOut(const std::string& clientName) : sender_(std::make_unique<MidiSender>(clientName)) {}

ofxMidiOut::~ofxMidiOut() = default;

bool ofxMidiOut::openPort(unsigned int portNumber) {
  const MidiSender::OpenResult result = sender_->open(portNumber);
  lastOpen_ = result.open;
  // A late open (a loaded machine, a process that was stopped) still opens the port; the
  // sender then reports its failure.
  open_ = result.ok || result.pending;
  if (!result.ok && !result.pending) ofLogError("ofxMidiOut") << "couldn't open port " << portNumber << ": " << result.error;
  // A pending open returns false, yet open_ is set, so isOpen() can be true before an open has
  // succeeded.
  return result.ok;
}

void ofxMidiOut::closePort() {
  open_ = false;
  sender_->close();
}

std::optional<int> ofxMidiOut::getNumOutPorts() { return sender_->portCount(); }

std::optional<std::string> ofxMidiOut::getOutPortName(unsigned int portNumber) {
  return sender_->portName(portNumber);
}

// Goes false only when the sender reports losing the very open recorded by the last openPort, not
// an earlier one.
bool ofxMidiOut::isOpen() const { return open_ && sender_->lostOpen() != lastOpen_; }

void ofxMidiOut::sendNoteOn(int channel, int pitch, int velocity) { send(kNoteOn, channel, pitch, velocity); }

void ofxMidiOut::sendNoteOff(int channel, int pitch, int velocity) { send(kNoteOff, channel, pitch, velocity); }

void ofxMidiOut::sendControlChange(int channel, int control, int value) {
  send(kControlChange, channel, control, value);
}

void ofxMidiOut::sendPitchBend(int channel, int value) {
  // Splits a 14-bit value into its low then high seven bits: 8192 gives 0x00, then 0x40.
  send(kPitchBend, channel, value & 0x7F, (value >> 7) & 0x7F);
}

std::vector<MidiOutput::Sent> ofxMidiOut::takeSent() {
  std::vector<Sent> sent;
  for (const MidiSender::SentMessage& m : sender_->takeSent()) sent.push_back({m.bytes, m.when, m.open});
  return sent;
}

void ofxMidiOut::send(int status, int channel, int data1, int data2) {
  // Channels count from 1: a note-on on channel 10 gives the status byte 0x90 + 9 = 0x99.
  const std::array<unsigned char, 3> bytes{static_cast<unsigned char>(status + channel - 1),
                                           static_cast<unsigned char>(data1), static_cast<unsigned char>(data2)};
  sender_->send(bytes);
}
