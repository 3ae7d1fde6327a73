#include "MidiBackend.h"

#include <rtmidi/RtMidi.h>

#include <chrono>
#include <exception>
#include <thread>

#include "JackServerWatch.h"
#include "ofLog.h"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

const char* const kModule = "ofxMidiOut";
const char* const kServerStopped = "the JACK server has stopped";
// RtMidi's JACK back end hands every message written since the last cycle to JACK in one
// period's MIDI buffer, which holds only some eighty short events; the rest are lost and the
// ones after them garbled. Messages written between two cycles of our watch client can reach
// one such buffer together with the previous batch, so each batch stays well below half of it.
constexpr int kMessagesPerCycle = 32;

std::unique_ptr<RtMidiOut> tryApi(RtMidi::Api api, const std::string& clientName) {
  try {
    return std::make_unique<RtMidiOut>(api, clientName);
  } catch (const RtMidiError& e) {
    ofLogVerbose(kModule) << e.getMessage();
  } catch (const std::exception& e) {
    ofLogVerbose(kModule) << e.what();
  }
  return nullptr;
}

}  // namespace

#if defined(__linux__)
std::unique_ptr<MidiBackend> MidiBackend::choose(const std::string& clientName) {
  // Without the device node, alsa-lib and RtMidi would each print their failure to stderr
  // before RtMidi throws; there is nothing to try.
  if (::access("/dev/snd/seq", R_OK | W_OK) == 0) {
    if (auto out = tryApi(RtMidi::LINUX_ALSA, clientName)) {
      return std::unique_ptr<MidiBackend>(new MidiBackend(std::move(out), nullptr));
    }
  }
  // RtMidi's JACK back end warns on stderr when no server runs, before we can set its error
  // callback; our own quiet probe decides first.
  if (auto watch = JackServerWatch::connect(clientName + " watch")) {
    if (auto out = tryApi(RtMidi::UNIX_JACK, clientName)) {
      return std::unique_ptr<MidiBackend>(new MidiBackend(std::move(out), std::move(watch)));
    }
  }
  return std::unique_ptr<MidiBackend>(new MidiBackend(nullptr, nullptr));
}
#else
std::unique_ptr<MidiBackend> MidiBackend::choose(const std::string& clientName) {
  return std::unique_ptr<MidiBackend>(new MidiBackend(tryApi(RtMidi::UNSPECIFIED, clientName), nullptr));
}
#endif

MidiBackend::MidiBackend(std::unique_ptr<RtMidiOut> out, std::unique_ptr<JackServerWatch> watch)
    : out_(std::move(out)), watch_(std::move(watch)) {
  if (out_) {
    out_->setErrorCallback(
        [](RtMidiError::Type type, const std::string& text, void* self) { onLibraryError(type, text, self); },
        this);
  }
}

MidiBackend::~MidiBackend() {
  // The end of the program is where a hanging note matters most: the last messages reach the
  // receivers before the port goes, as at a port change. RtMidi's JACK destructor then frees
  // the buffer that its process callback reads without stopping the callback; once two more
  // cycles have begun after the close, no callback touches it any more.
  close();
  if (out_ && !serverStopped()) waitForCycle(currentCycle() + 2);
  out_.reset();
}

void MidiBackend::onLibraryError(int, const std::string& text, void* self) {
  static_cast<MidiBackend*>(self)->lastError_ = text;
}

bool MidiBackend::serverStopped() const {
#if defined(__linux__)
  return watch_ && watch_->serverStopped();
#else
  return false;
#endif
}

unsigned int MidiBackend::portCount() {
  // After the server has died, libjack still lists its ports from shared memory.
  if (!out_ || serverStopped()) return 0;
  return out_->getPortCount();
}

std::string MidiBackend::portName(unsigned int index) {
  if (index >= portCount()) return "";
  return out_->getPortName(index);
}

bool MidiBackend::open(unsigned int index, std::string& error) {
  close();
  if (!out_) {
    error = "no MIDI output system is available";
    return false;
  }
  if (serverStopped()) {
    error = kServerStopped;
    return false;
  }
  // RtMidi's JACK back end opens a port for any index, warning only; refuse it here.
  const unsigned int count = portCount();
  if (index >= count) {
    error = "no such port, there " + std::string(count == 1 ? "is " : "are ") + std::to_string(count) +
            " output port" + (count == 1 ? "" : "s");
    return false;
  }
  lastError_.clear();
  out_->openPort(index);
  portOpen_ = out_->isPortOpen();
  if (portOpen_) {
    connectedFromCycle_ = currentCycle() + 2;
    return true;
  }
  error = lastError_.empty() ? "the MIDI library could not open it" : lastError_;
  return false;
}

void MidiBackend::close() {
  const bool wasOpen = portOpen_;
  portOpen_ = false;
  // RtMidi's JACK close waits a second for a process cycle that a dead server never runs.
  if (!out_ || !wasOpen || serverStopped()) return;
  waitUntilDelivered();
  out_->closePort();
}

bool MidiBackend::send(const unsigned char* bytes, std::size_t size, std::string& error) {
  if (!out_ || !portOpen_) return true;
  if (serverStopped()) {
    error = kServerStopped;
    return false;
  }
  if (connectedFromCycle_) waitUntilConnected();
  waitForRoomInThisCycle();
  if (serverStopped()) {
    error = kServerStopped;
    return false;
  }
  lastError_.clear();
  out_->sendMessage(bytes, size);
  ++sentThisCycle_;
  sentSinceDelivered_ = true;
  if (lastError_.empty()) return true;
  error = lastError_;
  return false;
}

void MidiBackend::waitForRoomInThisCycle() {
#if defined(__linux__)
  if (!watch_) return;
  // Only a flood waits here (a stall's backlog, the last messages at the end); a performance
  // sends a few messages a cycle.
  while (sentThisCycle_ >= kMessagesPerCycle && watch_->cycles() == cycle_ && !serverStopped()) {
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  if (watch_->cycles() != cycle_) {
    cycle_ = watch_->cycles();
    sentThisCycle_ = 0;
  }
#endif
}

std::uint64_t MidiBackend::currentCycle() const {
#if defined(__linux__)
  if (watch_) return watch_->cycles();
#endif
  return 0;
}

void MidiBackend::waitForCycle(std::uint64_t cycle) {
#if defined(__linux__)
  if (!watch_) return;
  // Bounded: a server that stalls must not stall the messages behind it for long.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (watch_->cycles() < cycle && !serverStopped() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
#else
  (void)cycle;
#endif
}

void MidiBackend::waitUntilConnected() {
  // RtMidi's JACK open returns once the connection is made, but the server takes it into its
  // graph only at a later cycle; what the port carries before then reaches nobody. On a loaded
  // machine that lost the first messages after every open.
  waitForCycle(*connectedFromCycle_);
  connectedFromCycle_.reset();
}

void MidiBackend::waitUntilDelivered() {
  // RtMidi's JACK close unregisters the port as soon as its last cycle has taken the messages,
  // while the receivers may not have read them yet in that cycle: the note-off sent just
  // before a port change was sometimes lost. Two more cycles and they have been read.
  if (!sentSinceDelivered_) return;
  sentSinceDelivered_ = false;
  waitForCycle(currentCycle() + 2);
}
