#include "MidiBackend.h"

#include <exception>

#include "ofLog.h"

namespace {

const char* const kModule = "ofxMidiOut";

}  // namespace

std::unique_ptr<MidiBackend> MidiBackend::tryApi(RtMidi::Api api, const std::string& clientName,
                                                 std::unique_ptr<MidiApiQuirks> quirks) {
  try {
    auto out = std::make_unique<RtMidiOut>(api, clientName);
    return std::unique_ptr<MidiBackend>(new MidiBackend(std::move(out), std::move(quirks)));
  } catch (const RtMidiError& e) {
    ofLogVerbose(kModule) << e.getMessage();
  } catch (const std::exception& e) {
    ofLogVerbose(kModule) << e.what();
  }
  return nullptr;
}

std::unique_ptr<MidiBackend> MidiBackend::none() {
  return std::unique_ptr<MidiBackend>(new MidiBackend(nullptr, std::make_unique<MidiApiQuirks>()));
}

MidiBackend::MidiBackend(std::unique_ptr<RtMidiOut> out, std::unique_ptr<MidiApiQuirks> quirks)
    : quirks_(std::move(quirks)), out_(std::move(out)) {
  senderThread_.bindToThisThread();
  if (out_) out_->setErrorCallback(onLibraryError, this);
}

MidiBackend::MidiBackend(std::unique_ptr<MidiPortOutput> own)
    : quirks_(std::make_unique<MidiApiQuirks>()), own_(std::move(own)) {
  senderThread_.bindToThisThread();
}

MidiBackend::~MidiBackend() {
  OF_CHECK_THREAD(senderThread_, "MidiBackend::~MidiBackend");
  // The end of the program is where a hanging note matters most: the last messages reach the
  // receivers before the port goes, as at a port change, and RtMidi's output is freed only once
  // its process callback can no longer be reading it.
  const bool releasingOpenPort = hasOutput() && portOpen_ && !systemStopped();
  close();
  if (releasingOpenPort) quirks_->beforeRelease();
}

void MidiBackend::onLibraryError(RtMidiError::Type type, const std::string& text, void* self) {
  auto* backend = static_cast<MidiBackend*>(self);
  const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
  // A warning from a send means the message did not go: RtMidi 5.0.0 reports some refusals as
  // warnings, not errors (MidiOutAlsa::sendMessage does so for an event snd_seq_event_output
  // refused; the ALSA sequencer is now ours, AlsaSequencerOutput.h). The sender tells it as the
  // send's failure, once per episode.
  if (warning && !backend->sending_) {
    ofLogWarning(kModule) << text;
    return;
  }
  backend->lastError_ = text;
}

unsigned int MidiBackend::portCount() {
  OF_CHECK_THREAD(senderThread_, "MidiBackend::portCount");
  // After a JACK server has died, libjack (jackd2 1.9.21 in Debian 12) still lists its ports
  // from shared memory, and RtMidi 5.0.0's MidiOutJack::getPortCount passes them on.
  if (!hasOutput() || systemStopped()) return 0;
  return own_ ? own_->portCount() : out_->getPortCount();
}

std::string MidiBackend::portName(unsigned int index) {
  OF_CHECK_THREAD(senderThread_, "MidiBackend::portName");
  if (index >= portCount()) return "";
  return own_ ? own_->portName(index) : out_->getPortName(index);
}

bool MidiBackend::canOpen(unsigned int index, std::string& error) {
  OF_CHECK_THREAD(senderThread_, "MidiBackend::canOpen");
  if (!hasOutput()) {
    error = "no MIDI output system is available";
    return false;
  }
  if (!quirks_->beforeOpen(error)) return false;
  // RtMidi 5.0.0's MidiOutJack::openPort opens a port for any index, warning at most, and
  // connects it to whatever getPortName gives, which reads the port list past its end for an
  // index beyond it (thestk/rtmidi#23); refuse it here.
  const unsigned int count = portCount();
  if (index >= count) {
    error = "no such port, there " + std::string(count == 1 ? "is " : "are ") + std::to_string(count) +
            " output port" + (count == 1 ? "" : "s");
    return false;
  }
  return true;
}

bool MidiBackend::open(unsigned int index, std::string& error) {
  OF_CHECK_THREAD(senderThread_, "MidiBackend::open");
  close();
  if (!canOpen(index, error)) return false;
  if (own_) {
    portOpen_ = own_->open(index, error);
    return portOpen_;
  }
  lastError_.clear();
  out_->openPort(index);
  portOpen_ = out_->isPortOpen();
  if (portOpen_) {
    quirks_->afterOpen();
    return true;
  }
  error = lastError_.empty() ? "the MIDI library could not open it" : lastError_;
  return false;
}

void MidiBackend::close() {
  OF_CHECK_THREAD(senderThread_, "MidiBackend::close");
  const bool wasOpen = portOpen_;
  portOpen_ = false;
  // Nothing can reach a receiver of a system that has gone, and waiting for it would be in vain.
  if (!hasOutput() || !wasOpen || systemStopped()) return;
  quirks_->beforeClose();
  if (own_) {
    own_->close();
  } else {
    out_->closePort();
  }
}

MidiBackend::SendResult MidiBackend::send(const unsigned char* bytes, std::size_t size, std::string& error) {
  OF_CHECK_THREAD(senderThread_, "MidiBackend::send");
  if (!hasOutput() || !portOpen_) return SendResult::Sent;
  switch (quirks_->beforeSend(error)) {
    case MidiApiQuirks::Verdict::Go: break;
    case MidiApiQuirks::Verdict::Wait: return SendResult::Later;
    case MidiApiQuirks::Verdict::Full: return SendResult::Full;
    case MidiApiQuirks::Verdict::Refuse: return SendResult::Failed;
  }
  if (own_) {
    switch (own_->send(bytes, size, error)) {
      case MidiPortOutput::Result::Sent: return SendResult::Sent;
      case MidiPortOutput::Result::Full: return SendResult::Full;
      case MidiPortOutput::Result::Gone: return SendResult::Gone;
      case MidiPortOutput::Result::Failed: return SendResult::Failed;
    }
  }
  lastError_.clear();
  sending_ = true;
  out_->sendMessage(bytes, size);
  sending_ = false;
  if (lastError_.empty()) return SendResult::Sent;
  error = lastError_;
  return SendResult::Failed;
}
