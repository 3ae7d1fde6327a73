/*
 * Hands every call to a MidiSender, keeping only whether the last open counts and that open's
 * number, which together decide isOpen().
 */
#include "ofxMidiOut.h"

#include "MidiSender.h"
#include "ofLog.h"

ofxMidiOut::ofxMidiOut(const std::string& clientName) : sender_(std::make_unique<MidiSender>(clientName)) {}

ofxMidiOut::~ofxMidiOut() = default;

bool ofxMidiOut::openPort(unsigned int portNumber) {
  const MidiSender::OpenResult result = sender_->open(portNumber);
  lastOpen_ = result.open;
  // A late open (a loaded machine, a process that was stopped) still opens the port; the
  // sender then reports its failure.
  open_ = result.ok || result.pending;
  if (!result.ok && !result.pending) ofLogError("ofxMidiOut") << "couldn't open port " << portNumber << ": " << result.error;
  // A pending open returns false while isOpen() is true.
  return result.ok;
}

void ofxMidiOut::closePort() {
  // Cleared before the close is queued, so isOpen() is false at once, before the sender thread
  // closes the port.
  open_ = false;
  sender_->close();
}

std::optional<int> ofxMidiOut::getNumOutPorts() { return sender_->portCount(); }

std::optional<std::string> ofxMidiOut::getOutPortName(unsigned int portNumber) {
  return sender_->portName(portNumber);
}

// Only the current open can be lost. If open 3 is lost, isOpen() is false until the next
// openPort() makes lastOpen_ 4.
bool ofxMidiOut::isOpen() const { return open_ && sender_->lostOpen() != lastOpen_; }

void ofxMidiOut::send(const MidiBytes& message) { sender_->send(message); }

std::vector<MidiOutput::Sent> ofxMidiOut::takeSent() { return sender_->takeSent(); }
