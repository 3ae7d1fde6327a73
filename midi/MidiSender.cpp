#include "MidiSender.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "MidiBackend.h"
#include "MidiCoalescing.h"
#include "ofLog.h"
#include "ofThreadPriority.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kModule = "ofxMidiOut";
const char* const kNotResponding = "the MIDI output is not responding";

// Far more than a healthy back end ever holds: a frame sends a handful of messages, and waiting
// values are replaced rather than queued.
constexpr std::size_t kQueueCapacity = 4096;
// Long enough for a port open over JACK (a few server round trips), short enough that the
// frame loop only stutters when the MIDI system hangs.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(500);
// A full queue takes well under a second to deliver; closing the clients of a server that
// died takes RtMidi a second.
constexpr auto kDrainTimeout = std::chrono::milliseconds(2000);
// A JACK cycle is 1 to 20 ms; this finds the next one promptly without spinning.
constexpr auto kRetryInterval = std::chrono::microseconds(250);
// The output is behind once it carries no more for now (a JACK cycle's share is used up), once
// one send has taken this long (a send that blocks: a DIN wire, a full driver buffer), or once
// this many messages wait (a stalled server); from then until nothing waits, waiting values are
// replaced. A healthy output takes each message within microseconds of its hand-off: a frame's
// few messages, and a burst of hundreds, go out as they were given.
constexpr std::size_t kBehindMessages = 1024;
constexpr auto kBehindSend = std::chrono::microseconds(500);
// How often note-offs the output refused are tried again: soon after a stalled server runs
// again, without keeping the thread busy while it stalls.
constexpr auto kOwedRetryInterval = std::chrono::milliseconds(5);
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;

bool isNoteOff(const MidiBytes& m) { return midiKind(m) == kNoteOff || (midiKind(m) == kNoteOn && m[2] == 0); }
bool isNoteOn(const MidiBytes& m) { return midiKind(m) == kNoteOn && m[2] != 0; }
bool endsSameNote(const MidiBytes& a, const MidiBytes& b) { return midiChannel(a) == midiChannel(b) && a[1] == b[1]; }
bool waitsForOutput(MidiBackend::SendResult result) {
  return result == MidiBackend::SendResult::Later || result == MidiBackend::SendResult::Full;
}

struct Answer {
  bool done = false;
  bool abandoned = false;
  bool ok = false;
  unsigned int count = 0;
  std::string text;
};

enum class Kind {
  // The message lane, in the order given.
  Send,
  Open,
  Close,
  Stop,
  // The query lane, ahead of every message.
  Count,
  Name,
  CheckOpen,
};

bool isQuery(Kind kind) { return kind == Kind::Count || kind == Kind::Name || kind == Kind::CheckOpen; }

struct Command {
  explicit Command(Kind kind, unsigned int index = 0, std::shared_ptr<Answer> answer = nullptr)
      : kind(kind), index(index), answer(std::move(answer)) {}

  Kind kind;
  MidiBytes bytes{};
  unsigned int index;
  std::uint64_t open = 0;  // an open's number
  // A query's answer; an open shares it with its check, which decides whether it goes ahead.
  std::shared_ptr<Answer> answer;
};

}  // namespace

struct MidiSender::State {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable answered;
  std::deque<Command> messages;
  std::deque<Command> queries;
  std::size_t queuedSends = 0;
  std::uint64_t opens = 0;
  bool keepSent = false;
  std::vector<MidiSender::SentMessage> sent;
  bool dropping = false;
  bool behind = false;
  bool sending = false;  // the command now running is a message
  // The last message failed: the performer has been told, and what the full queue drops now
  // would not have arrived either.
  bool failing = false;
  bool finished = false;
  // When the command now running began; unset while the thread waits for work.
  Clock::time_point busySince{};

  bool stuckLocked() const {
    return busySince != Clock::time_point{} && Clock::now() - busySince > kAnswerTimeout;
  }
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
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->busySince = Clock::now();
    }
    lookForMidiSystem();
    for (;;) {
      std::unique_lock<std::mutex> lock(state_->mutex);
      state_->busySince = {};
      state_->sending = false;
      state_->failing = !lastSendError_.empty() || !lostPort_.empty();
      if (retrySend_) {
        // The MIDI system could not take the next message yet: ask again shortly, and answer
        // any query that comes meanwhile.
        retrySend_ = false;
        state_->work.wait_for(lock, kRetryInterval,
                              [&] { return !state_->queries.empty() || backend_->systemStopped(); });
      } else {
        const auto hasWork = [&] {
          return !state_->queries.empty() || !state_->messages.empty() || backend_->systemStopped();
        };
        if (owedOffs_.empty()) {
          state_->work.wait(lock, hasWork);
        } else if (!state_->work.wait_for(lock, kOwedRetryInterval, hasWork)) {
          state_->busySince = Clock::now();
          lock.unlock();
          sendOwedOffs();
          continue;
        }
      }
      state_->busySince = Clock::now();
      if (backend_->systemStopped()) {
        lock.unlock();
        closeStoppedSystem();
        continue;
      }
      Command command = takeLocked();
      if (command.kind == Kind::Stop) break;
      // A query nobody waits for any more is pointless; an open's check still decides the open.
      if ((command.kind == Kind::Count || command.kind == Kind::Name) && command.answer->abandoned) continue;
      lock.unlock();

      // With no MIDI system found (none running yet, a server too busy to answer, or one that
      // stopped), look again whenever ports are asked for, so a server started later is found.
      if (!backend_->hasOutput() && isQuery(command.kind)) lookForMidiSystem();
      execute(command);
      if (isQuery(command.kind)) answer(command);
    }
    // The same guarded close as a port change, so the last note-off is read before the port goes.
    endOwedNotes();
    backend_.reset();
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->finished = true;
    }
    state_->answered.notify_all();
  }

private:
  Command takeLocked() {
    std::deque<Command>& lane = state_->queries.empty() ? state_->messages : state_->queries;
    Command command = std::move(lane.front());
    lane.pop_front();
    if (command.kind == Kind::Send) --state_->queuedSends;
    state_->sending = command.kind == Kind::Send;
    if (state_->messages.empty()) {
      state_->dropping = false;
      state_->behind = false;
    }
    return command;
  }

  // A message the MIDI system could not take yet goes back to the head of its lane; when the
  // output carries no more for now, the messages waiting behind it are behind.
  void putBack(Command command, bool outputFull = false) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (outputFull) state_->behind = true;
    state_->messages.push_front(std::move(command));
    ++state_->queuedSends;
    retrySend_ = true;
  }

  void lookForMidiSystem() {
    MidiSender::State* state = state_.get();
    // Called on a thread of the MIDI system's; the state outlives the back end, which this
    // thread destroys before it ends.
    backend_ = MidiBackend::choose(clientName_, [state] {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->work.notify_all();
    });
    const std::string warning = backend_->warning();
    if (!warned_ && !warning.empty()) {
      ofLogWarning(kModule) << warning;
      warned_ = true;
    }
  }

  void closeStoppedSystem() {
    if (backend_->portIsOpen()) lostPort_ = backend_->stopReason();
    // The receivers went with the server: there is nothing left to end.
    forgetNotes();
    // libjack keeps one copy of a server's shared state per process, so a client opened while
    // clients of a dead server are still open breaks them; all of those close first, now.
    backend_ = MidiBackend::none();
  }

  void execute(Command& command) {
    switch (command.kind) {
      case Kind::Send: {
        // A note-off owed from a stall goes first, so that it never ends a newer note of its pitch.
        if (!owedOffs_.empty() && waitsForOutput(sendOwedOffs())) {
          putBack(std::move(command));
          break;
        }
        std::string error = lostPort_;
        const MidiBackend::SendResult result = error.empty()
                                                   ? backend_->send(command.bytes.data(), command.bytes.size(), error)
                                                   : MidiBackend::SendResult::Failed;
        if (waitsForOutput(result)) {
          putBack(std::move(command), result == MidiBackend::SendResult::Full);
        } else if (result == MidiBackend::SendResult::Sent) {
          lastSendError_.clear();
          noteSent(command.bytes);
        } else {
          noteRefused(command.bytes);
          if (error != lastSendError_) {
            // One line per episode: a vanished port would otherwise log every message.
            ofLogError(kModule) << "couldn't send message: " << error;
            lastSendError_ = error;
          }
        }
        break;
      }
      case Kind::CheckOpen:
        command.answer->ok = backend_->canOpen(command.index, command.answer->text);
        break;
      case Kind::Open: {
        endOwedNotes();
        open_ = command.open;
        lostPort_.clear();
        lastSendError_.clear();
        if (!command.answer->ok) {
          // Refused by its check, which has told why; the open still closes the port before it.
          backend_->close();
          break;
        }
        std::string error;
        // The caller has been told the port opens; only a failure is told now.
        if (!backend_->open(command.index, error)) {
          ofLogError(kModule) << "couldn't open port " << command.index << ": " << error;
        }
        break;
      }
      case Kind::Close:
        endOwedNotes();
        lostPort_.clear();
        backend_->close();
        break;
      case Kind::Count:
        command.answer->count = backend_->portCount();
        break;
      case Kind::Name:
        command.answer->text = backend_->portName(command.index);
        break;
      case Kind::Stop:
        break;
    }
  }

  void answer(Command& command) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    command.answer->done = true;
    const bool lateFailure = command.kind == Kind::CheckOpen && command.answer->abandoned && !command.answer->ok;
    lock.unlock();
    state_->answered.notify_all();
    // The caller stopped waiting before the open was decided, so the failure is told here.
    if (lateFailure) ofLogError(kModule) << "couldn't open port " << command.index << ": " << command.answer->text;
  }

  // A message the MIDI system took: the notes it starts and ends, and the take.
  void noteSent(const MidiBytes& bytes) {
    if (!backend_->portIsOpen()) return;
    // A pitch past 127 is no note a receiver can sound.
    if (bytes[1] <= 127 && isNoteOn(bytes)) sounding_[midiChannel(bytes)].set(bytes[1]);
    if (bytes[1] <= 127 && isNoteOff(bytes)) {
      sounding_[midiChannel(bytes)].reset(bytes[1]);
      const auto ended = [&](const MidiBytes& owed) { return endsSameNote(owed, bytes); };
      owedOffs_.erase(std::remove_if(owedOffs_.begin(), owedOffs_.end(), ended), owedOffs_.end());
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->keepSent) state_->sent.push_back({bytes, Clock::now(), open_});
  }

  // A message the MIDI system did not take: the note-off of a sounding note is owed.
  void noteRefused(const MidiBytes& bytes) {
    if (!isNoteOff(bytes) || bytes[1] > 127 || !lostPort_.empty() || !backend_->portIsOpen()) return;
    if (sounding_[midiChannel(bytes)].test(bytes[1])) owedOffs_.push_back(bytes);
  }

  // Sends the owed note-offs, oldest first, until the output refuses one or asks to wait;
  // returns what the last one met.
  MidiBackend::SendResult sendOwedOffs() {
    while (!owedOffs_.empty()) {
      const MidiBytes bytes = owedOffs_.front();
      std::string error;
      const MidiBackend::SendResult result = backend_->send(bytes.data(), bytes.size(), error);
      if (result != MidiBackend::SendResult::Sent) return result;
      lastSendError_.clear();
      noteSent(bytes);
    }
    return MidiBackend::SendResult::Sent;
  }

  // Before the port closes: the notes whose note-off the output refused end now, if it takes
  // messages again. A server that still stalls refuses these too; nothing more can be done for
  // its receivers. A note the caller has not ended yet is the caller's to end.
  void endOwedNotes() {
    if (backend_->portIsOpen() && lostPort_.empty()) {
      while (waitsForOutput(sendOwedOffs())) std::this_thread::sleep_for(kRetryInterval);
    }
    forgetNotes();
  }

  void forgetNotes() {
    for (std::bitset<128>& notes : sounding_) notes.reset();
    owedOffs_.clear();
  }

  std::shared_ptr<MidiSender::State> state_;
  const std::string clientName_;
  std::unique_ptr<MidiBackend> backend_;
  std::string lastSendError_;
  // Why the open port went away without a close (its MIDI system stopped): told at the next
  // message, then every message is dropped silently until the next open or close.
  std::string lostPort_;
  bool warned_ = false;
  bool retrySend_ = false;
  std::uint64_t open_ = 0;
  // Notes started on the open port whose note-off has not gone out yet, by channel.
  std::array<std::bitset<128>, 16> sounding_{};
  // Note-offs of sounding notes that the output refused, oldest first.
  std::vector<MidiBytes> owedOffs_;
};

// Queues a query (and, for an open, the open itself among the messages) and waits for the
// answer a bounded time. False when the sender did not answer in time; a query is then skipped
// if it has not started yet, while an open still happens and logs its own failure.
bool ask(MidiSender::State& state, Command query, std::optional<Command> message = std::nullopt) {
  std::shared_ptr<Answer> answer = query.answer;
  std::unique_lock<std::mutex> lock(state.mutex);
  const bool stuck = state.stuckLocked();
  // A thread stuck in the library will not come back soon; don't make every call wait for it.
  if (stuck && !message) return false;
  state.queries.push_back(std::move(query));
  if (message) state.messages.push_back(std::move(*message));
  state.work.notify_one();
  if (!stuck && state.answered.wait_for(lock, kAnswerTimeout, [&] { return answer->done; })) return true;
  answer->abandoned = true;
  return false;
}

}  // namespace

MidiSender::MidiSender(const std::string& clientName)
    : state_(std::make_shared<State>()),
      thread_([state = state_, clientName] { Worker(state, clientName).run(); }) {}

MidiSender::~MidiSender() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->messages.push_back(Command(Kind::Stop));
  state_->work.notify_one();
  if (state_->answered.wait_for(lock, kDrainTimeout, [&] { return state_->finished; })) {
    lock.unlock();
    // It has finished its work; joining lets it end before the program does.
    thread_.join();
    return;
  }
  const std::size_t undelivered = state_->queuedSends;
  lock.unlock();
  thread_.detach();
  ofLogError(kModule) << "gave up closing the MIDI output: " << kNotResponding << ", " << undelivered
                      << " messages not delivered";
}

void MidiSender::send(const std::array<unsigned char, 3>& bytes) {
  bool startedDropping = false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::deque<Command>& lane = state_->messages;
    const bool sendBlocks = state_->sending && Clock::now() - state_->busySince > kBehindSend;
    if (lane.size() >= kBehindMessages || sendBlocks) {
      state_->behind = true;
    }
    if (state_->behind) {
      const std::optional<std::size_t> dropped = putInPlace(
          lane, bytes, [](Command& c) -> MidiBytes* { return c.kind == Kind::Send ? &c.bytes : nullptr; });
      if (dropped) {
        state_->queuedSends -= *dropped;
        return;
      }
    }
    if (state_->queuedSends >= kQueueCapacity && !isNoteMessage(bytes)) {
      startedDropping = !state_->dropping && !state_->failing;
      state_->dropping = true;
    } else {
      Command command(Kind::Send);
      command.bytes = bytes;
      lane.push_back(command);
      ++state_->queuedSends;
    }
  }
  if (startedDropping) {
    ofLogError(kModule) << "couldn't send message: " << "the MIDI output is not keeping up, dropping messages";
    return;
  }
  state_->work.notify_one();
}

MidiSender::OpenResult MidiSender::open(unsigned int index) {
  auto answer = std::make_shared<Answer>();
  Command openCommand(Kind::Open, index, answer);
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    openCommand.open = ++state_->opens;
  }
  const std::uint64_t number = openCommand.open;
  if (!ask(*state_, Command(Kind::CheckOpen, index, answer), std::move(openCommand))) {
    return {false, true, kNotResponding, number};
  }
  return {answer->ok, false, answer->text, number};
}

void MidiSender::keepSent() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->keepSent = true;
}

std::vector<MidiSender::SentMessage> MidiSender::takeSent() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::vector<SentMessage> taken;
  taken.swap(state_->sent);
  return taken;
}

void MidiSender::close() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->messages.push_back(Command(Kind::Close));
  }
  state_->work.notify_one();
}

std::optional<int> MidiSender::portCount() {
  auto answer = std::make_shared<Answer>();
  if (!ask(*state_, Command(Kind::Count, 0, answer))) return std::nullopt;
  return static_cast<int>(answer->count);
}

std::optional<std::string> MidiSender::portName(unsigned int index) {
  auto answer = std::make_shared<Answer>();
  if (!ask(*state_, Command(Kind::Name, index, answer))) return std::nullopt;
  return answer->text;
}
