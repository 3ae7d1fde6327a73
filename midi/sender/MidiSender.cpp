#include "MidiSender.h"

#include <atomic>
#include <chrono>
#include <vector>

#include "MidiBackend.h"
#include "MidiOwedNoteOffs.h"
#include "MidiSendQueue.h"
#include "MidiSentLog.h"
#include "MidiSoundingNotes.h"
#include "ofEndAtOnce.h"
#include "ofLog.h"
#include "ofThreadPriority.h"

namespace {

using Clock = std::chrono::steady_clock;
using Command = MidiSendQueue::Command;
using Kind = MidiSendQueue::Kind;
using Event = MidiSendQueue::Event;
using SendResult = MidiBackend::SendResult;

const char* const kModule = "ofxMidiOut";
const char* const kNotResponding = "the MIDI output is not responding";

// A full queue takes well under a second to deliver; closing the clients of a server that
// died takes RtMidi a second (RtMidi 5.0.0's ~MidiOutJack closes its port, which waits that
// long for a cycle the dead server never runs).
constexpr auto kDrainTimeout = std::chrono::milliseconds(2000);
// A JACK cycle is 1 to 20 ms; this finds the next one promptly without spinning.
constexpr auto kRetryInterval = std::chrono::microseconds(250);
// How often note-offs the output refused are tried again: soon after a stalled server runs
// again, without keeping the thread busy while it stalls.
constexpr auto kOwedRetryInterval = std::chrono::milliseconds(5);
// How long an output that takes nothing (a receiver that has stopped reading) may hold up a port
// change, or the end, queued behind the messages waiting for it.
constexpr auto kPortChangeHoldUp = std::chrono::seconds(1);
const char* const kNotReading = "the receiver is not reading, dropping what waits for it before the port change";
// A note-off that carries no release velocity of its own.
constexpr int kPlainRelease = 0x40;

bool waitsForOutput(SendResult result) { return result == SendResult::Later || result == SendResult::Full; }

}  // namespace

struct MidiSender::State {
  MidiSendQueue queue;
  MidiSentLog sent;
  // The number of the open whose port went away with its MIDI system; 0 for none.
  std::atomic<std::uint64_t> lostOpen{0};
};

namespace {

// The sender thread: owns the back end and everything only that thread touches.
class Worker {
public:
  Worker(std::shared_ptr<MidiSender::State> state, std::string clientName)
      : state_(std::move(state)), clientName_(std::move(clientName)) {}

  void run() {
    // Above the renderer and the picture encoder, so that a busy frame never holds up a note.
    // Every wait on this thread blocks or sleeps, so realtime scheduling cannot starve a core.
    ofRaiseThisThreadPriority();
    queue().markBusy();
    lookForMidiSystem();
    for (;;) {
      MidiSendQueue::Next next = queue().next(nextWait(), [this] { return backend_->systemStopped(); });
      switch (next.event) {
        case Event::Idle: sendOwedOffs(); continue;              // nothing came: the owed note-offs again
        case Event::Interrupted: closeStoppedSystem(); continue;  // the MIDI system went away
        case Event::Abandoned: continue;                          // a query nobody waits for
        case Event::Command: break;
      }
      Command& command = *next.command;
      switch (command.kind) {
        case Kind::Send: send(std::move(command)); break;
        case Kind::Open: open(command); break;
        case Kind::Close: close(); break;
        case Kind::Count:
        case Kind::Name:
        case Kind::CheckOpen: answerQuery(command); break;
        case Kind::EndNotes: endAtOnce(command); break;
        case Kind::Stop: stop(); return;
      }
    }
  }

private:
  MidiSendQueue& queue() { return state_->queue; }

  // How to wait for the next command: while a message the output could not take yet waits, only
  // shortly, answering any query that comes meanwhile; while note-offs are owed, a while.
  MidiSendQueue::Wait nextWait() {
    MidiSendQueue::Wait wait;
    wait.outputFailing = !lastSendError_.empty() || !lostPortReason_.empty();
    if (retrySend_) {
      retrySend_ = false;
      wait.retrying = true;
      wait.bound = kRetryInterval;
    } else if (!owed_.empty()) {
      wait.bound = kOwedRetryInterval;
    }
    return wait;
  }

  // A message, after the note-offs owed from a stall, so that none of those ends a newer note
  // of its pitch.
  void send(Command command) {
    if (!owed_.empty() && waitsForOutput(sendOwedOffs())) {
      if (!heldUpPortChange()) {
        retryLater(std::move(command));
        return;
      }
      losePort(kNotReading);
      tellSendFailure(kNotReading);
    }
    std::string error = lostPortReason_;
    SendResult result = error.empty() ? backend_->send(command.bytes.data(), command.bytes.size(), error)
                                      : SendResult::Failed;
    if (waitsForOutput(result) && heldUpPortChange()) {
      // Its notes hang at a receiver that reads nothing, whatever is done now.
      losePort(kNotReading);
      result = SendResult::Failed;
      error = kNotReading;
    }
    if (waitsForOutput(result)) {
      retryLater(std::move(command), result == SendResult::Full);
      return;
    }
    waitingSince_.reset();
    if (result == SendResult::Sent) {
      lastSendError_.clear();
      noteSent(command.bytes);
      return;
    }
    if (result == SendResult::Gone) losePort(error);
    noteRefused(command.bytes);
    tellSendFailure(error);
  }

  void open(const Command& command) {
    endOwedNotes();
    openNumber_ = command.openNumber;
    lostPortReason_.clear();
    lastSendError_.clear();
    if (!command.answer->ok) {
      // Refused by its check, which has told why; the open still closes the port before it.
      backend_->close();
      return;
    }
    std::string error;
    // The caller has been told the port opens; only a failure is told now.
    if (!backend_->open(command.index, error)) {
      ofLogError(kModule) << "couldn't open port " << command.index << ": " << error;
    }
  }

  void close() {
    endOwedNotes();
    lostPortReason_.clear();
    backend_->close();
  }

  // A port query, or the check that decides an open. With no MIDI system found (none running
  // yet, a server too busy to answer, or one that stopped), one is looked for first, so that a
  // server started later is found.
  void answerQuery(Command& command) {
    if (!backend_->hasOutput()) lookForMidiSystem();
    if (command.kind == Kind::Count) {
      command.answer->count = backend_->portCount();
    } else if (command.kind == Kind::Name) {
      command.answer->text = backend_->portName(command.index);
    } else {
      command.answer->ok = backend_->canOpen(command.index, command.answer->text);
    }
    answer(command);
  }

  // The program ends at once, wherever its own end has got to: every note the port sounds ends
  // now, and the port closes once the receivers have read the note-offs, so that nothing sent
  // after this goes out. As far as the output takes them by the deadline.
  void endAtOnce(const Command& command) {
    if (backend_->portIsOpen() && lostPortReason_.empty()) {
      for (const MidiPortMessage& off : sounding_.noteOffs(kPlainRelease)) owed_.owe(off.bytes);
      sendOwedOffsBy(command.deadline);
    }
    forgetNotes();
    backend_->close();
    answer(command);
  }

  // The last command: as at a port change, the owed note-offs go out before the port goes.
  void stop() {
    endOwedNotes();
    backend_.reset();
    queue().finish();
  }

  void answer(const Command& command) {
    const bool abandoned = queue().answered(command);
    // The caller stopped waiting before the open was decided, so the failure is told here.
    if (command.kind == Kind::CheckOpen && abandoned && !command.answer->ok) {
      ofLogError(kModule) << "couldn't open port " << command.index << ": " << command.answer->text;
    }
  }

  // A message the MIDI system could not take yet is tried again shortly, ahead of every other.
  void retryLater(Command command, bool outputFull = false) {
    queue().putBack(std::move(command), outputFull);
    retrySend_ = true;
  }

  void lookForMidiSystem() {
    MidiSendQueue* waiting = &queue();
    // Called on a thread of the MIDI system's; the queue outlives the back end, which this
    // thread destroys before it ends.
    backend_ = MidiBackend::choose(clientName_, [waiting] { waiting->wake(); });
    const std::string warning = backend_->warning();
    if (!warned_ && !warning.empty()) {
      ofLogWarning(kModule) << warning;
      warned_ = true;
    }
  }

  void closeStoppedSystem() {
    if (backend_->portIsOpen()) {
      lostPortReason_ = backend_->stopReason();
      state_->lostOpen.store(openNumber_, std::memory_order_release);
    }
    // The receivers went with the server: there is nothing left to end.
    forgetNotes();
    // libjack keeps one copy of a server's shared state per process, so a client opened while
    // clients of a dead server are still open breaks them (jackd2's libjack, 1.9.21 in Debian
    // 12: jackaudio/jack2#627); all of those close first, now.
    backend_ = MidiBackend::none();
  }

  // Whether the message at the head has waited for the output so long, with a port change (or
  // the end) behind it, that the port the performer left must give way to the next.
  bool heldUpPortChange() {
    const Clock::time_point now = Clock::now();
    if (!waitingSince_) waitingSince_ = now;
    return now - *waitingSince_ > kPortChangeHoldUp && queue().portCommandWaiting();
  }

  // One line per episode: a vanished port would otherwise log every message.
  void tellSendFailure(const std::string& error) {
    if (error == lastSendError_) return;
    ofLogError(kModule) << "couldn't send message: " << error;
    lastSendError_ = error;
  }

  // A message the MIDI system took: the notes it starts and ends, and the take's log.
  void noteSent(const MidiBytes& bytes) {
    if (!backend_->portIsOpen()) return;
    sounding_.follow({kOpenPort, bytes});
    if (isMidiNoteOff(bytes)) owed_.paid(bytes);
    state_->sent.add(bytes, openNumber_);
  }

  // A message the MIDI system did not take: the note-off of a sounding note is owed.
  void noteRefused(const MidiBytes& bytes) {
    if (!isMidiNoteOff(bytes) || !lostPortReason_.empty() || !backend_->portIsOpen()) return;
    if (sounding_.sounds({kOpenPort, bytes})) owed_.owe(bytes);
  }

  // Sends the owed note-offs, oldest first, until the output refuses one or asks to wait;
  // returns what the last one met.
  SendResult sendOwedOffs() {
    while (!owed_.empty()) {
      const MidiBytes bytes = owed_.oldest();
      std::string error;
      const SendResult result = backend_->send(bytes.data(), bytes.size(), error);
      if (result == SendResult::Gone) {
        losePort(error);
        tellSendFailure(error);
      }
      if (result != SendResult::Sent) return result;
      lastSendError_.clear();
      owed_.paid(bytes);
      noteSent(bytes);
    }
    return SendResult::Sent;
  }

  // The owed note-offs, tried again while the output asks to wait, until the deadline.
  void sendOwedOffsBy(Clock::time_point deadline) {
    while (waitsForOutput(sendOwedOffs()) && Clock::now() < deadline) std::this_thread::sleep_for(kRetryInterval);
  }

  // Before the port closes: the notes whose note-off the output refused end now, if it takes
  // messages again. A server that still stalls refuses these too, and an output that takes
  // nothing is given a second; nothing more can be done for its receivers. A note the caller
  // has not ended yet is the caller's to end.
  void endOwedNotes() {
    if (backend_->portIsOpen() && lostPortReason_.empty()) {
      sendOwedOffsBy(Clock::now() + kPortChangeHoldUp);
    }
    forgetNotes();
  }

  // The open port reaches no one any more (its receiver left, or reads nothing while a port
  // change waits): what it was sounding is forgotten, and every later message until the next
  // open or close is dropped without another line.
  void losePort(const std::string& reason) {
    lostPortReason_ = reason;
    forgetNotes();
  }

  void forgetNotes() {
    sounding_.clear();
    owed_.clear();
  }

  // One port is open at a time, and what it sounds is forgotten when it closes.
  static constexpr std::uint32_t kOpenPort = 0;

  std::shared_ptr<MidiSender::State> state_;
  const std::string clientName_;
  std::unique_ptr<MidiBackend> backend_;
  std::string lastSendError_;
  // Why the open port went away without a close (its MIDI system stopped, its receiver left):
  // told at the next message, then every message is dropped silently until the next open or
  // close.
  std::string lostPortReason_;
  bool warned_ = false;
  bool retrySend_ = false;
  // Since when the message at the head has waited for the output; unset while it takes them.
  std::optional<Clock::time_point> waitingSince_;
  std::uint64_t openNumber_ = 0;
  // The notes started on the open port whose note-off has not gone out yet.
  MidiSoundingNotes sounding_;
  MidiOwedNoteOffs owed_;
};

}  // namespace

MidiSender::MidiSender(const std::string& clientName)
    : state_(std::make_shared<State>()),
      thread_([state = state_, clientName] { Worker(state, clientName).run(); }),
      endAtOnceStep_(ofAddEndAtOnceStep(
          [state = state_](Clock::time_point deadline) { state->queue.endNotesBy(deadline); })) {}

MidiSender::~MidiSender() {
  ofRemoveEndAtOnceStep(endAtOnceStep_);
  std::size_t undelivered = 0;
  if (state_->queue.stop(kDrainTimeout, undelivered)) {
    // It has finished its work; joining lets it end before the program does.
    thread_.join();
    return;
  }
  thread_.detach();
  ofLogError(kModule) << "gave up closing the MIDI output: " << kNotResponding << ", " << undelivered
                      << " messages not delivered";
}

void MidiSender::send(const MidiBytes& bytes) { state_->queue.send(bytes); }

MidiSender::OpenResult MidiSender::open(unsigned int index) {
  auto answer = std::make_shared<MidiSendQueue::Answer>();
  Command openCommand(Kind::Open, index, answer);
  openCommand.openNumber = ++opens_;
  const std::uint64_t number = openCommand.openNumber;
  if (!state_->queue.ask(Command(Kind::CheckOpen, index, answer), std::move(openCommand))) {
    return {false, true, kNotResponding, number};
  }
  return {answer->ok, false, answer->text, number};
}

std::vector<MidiOutput::Sent> MidiSender::takeSent() { return state_->sent.take(); }

std::uint64_t MidiSender::lostOpen() const { return state_->lostOpen.load(std::memory_order_acquire); }

void MidiSender::close() { state_->queue.push(Command(Kind::Close)); }

std::optional<int> MidiSender::portCount() {
  auto answer = std::make_shared<MidiSendQueue::Answer>();
  if (!state_->queue.ask(Command(Kind::Count, 0, answer))) return std::nullopt;
  return static_cast<int>(answer->count);
}

std::optional<std::string> MidiSender::portName(unsigned int index) {
  auto answer = std::make_shared<MidiSendQueue::Answer>();
  if (!state_->queue.ask(Command(Kind::Name, index, answer))) return std::nullopt;
  return answer->text;
}
