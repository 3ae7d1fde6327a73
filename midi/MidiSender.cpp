#include "MidiSender.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "MidiBackend.h"
#include "ofLog.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kModule = "ofxMidiOut";
const char* const kNotResponding = "the MIDI output is not responding";

// Far more than a healthy back end ever holds: a frame sends a handful of messages.
constexpr std::size_t kQueueCapacity = 4096;
// Long enough for a port open over JACK (a few server round trips), short enough that the
// frame loop only stutters when the MIDI system hangs.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(500);
constexpr auto kDrainTimeout = std::chrono::milliseconds(2000);

struct Answer {
  bool done = false;
  bool abandoned = false;
  bool ok = false;
  unsigned int count = 0;
  std::string text;
};

enum class Kind { Send, Open, Close, Count, Name, Stop };

struct Command {
  explicit Command(Kind kind, unsigned int index = 0, bool answered = false)
      : kind(kind), index(index), answer(answered ? std::make_shared<Answer>() : nullptr) {}

  Kind kind;
  std::array<unsigned char, 3> bytes{};
  unsigned int index;
  std::shared_ptr<Answer> answer;
};

}  // namespace

struct MidiSender::State {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable answered;
  std::deque<Command> queue;
  std::size_t queuedSends = 0;
  bool dropping = false;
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

void execute(MidiBackend& backend, Command& command, std::string& lastSendError) {
  switch (command.kind) {
    case Kind::Send: {
      std::string error;
      if (backend.send(command.bytes.data(), command.bytes.size(), error)) {
        lastSendError.clear();
      } else if (error != lastSendError) {
        // One line per episode: a vanished port would otherwise log every message.
        ofLogError(kModule) << "couldn't send message: " << error;
        lastSendError = error;
      }
      break;
    }
    case Kind::Open:
      lastSendError.clear();
      command.answer->ok = backend.open(command.index, command.answer->text);
      break;
    case Kind::Close:
      backend.close();
      break;
    case Kind::Count:
      command.answer->count = backend.portCount();
      break;
    case Kind::Name:
      command.answer->text = backend.portName(command.index);
      break;
    case Kind::Stop:
      break;
  }
}

void run(const std::shared_ptr<MidiSender::State>& state, const std::string& clientName) {
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->busySince = Clock::now();
  }
  std::unique_ptr<MidiBackend> backend = MidiBackend::choose(clientName);
  std::string lastSendError;
  for (;;) {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->busySince = {};
    state->failing = !lastSendError.empty();
    state->work.wait(lock, [&] { return !state->queue.empty(); });
    Command command = std::move(state->queue.front());
    state->queue.pop_front();
    if (command.kind == Kind::Send) --state->queuedSends;
    if (state->queue.empty()) state->dropping = false;
    if (command.kind == Kind::Stop) break;
    // A query nobody waits for any more is pointless; an open still has to happen, in its place
    // among the sends.
    if (command.answer && command.answer->abandoned && command.kind != Kind::Open) continue;
    state->busySince = Clock::now();
    lock.unlock();

    // With no MIDI system found at start (none running yet, or a server too busy to answer),
    // look again whenever ports are asked for, so a server started later is found.
    if (!backend->hasOutput() && (command.kind == Kind::Open || command.kind == Kind::Count)) {
      backend = MidiBackend::choose(clientName);
    }
    execute(*backend, command, lastSendError);

    if (command.answer) {
      lock.lock();
      command.answer->done = true;
      const bool lateFailure = command.kind == Kind::Open && command.answer->abandoned && !command.answer->ok;
      lock.unlock();
      state->answered.notify_all();
      // The caller stopped waiting before the open was done, so the failure is told here.
      if (lateFailure) ofLogError(kModule) << "couldn't open port " << command.index << ": " << command.answer->text;
    }
  }
  backend.reset();
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
  }
  state->answered.notify_all();
}

// Queues a command that needs an answer and waits for it a bounded time. False when the
// sender did not answer in time; a query is then skipped if it has not started yet, while an
// open still happens later and logs its own failure.
bool ask(MidiSender::State& state, Command command) {
  std::shared_ptr<Answer> answer = command.answer;
  std::unique_lock<std::mutex> lock(state.mutex);
  // A thread stuck in the library will not come back soon; don't make every call wait for it.
  if (state.stuckLocked()) {
    if (command.kind == Kind::Open) {
      answer->abandoned = true;
      state.queue.push_back(std::move(command));
      state.work.notify_one();
    }
    return false;
  }
  state.queue.push_back(std::move(command));
  state.work.notify_one();
  if (state.answered.wait_for(lock, kAnswerTimeout, [&] { return answer->done; })) return true;
  answer->abandoned = true;
  return false;
}

}  // namespace

MidiSender::MidiSender(const std::string& clientName)
    : state_(std::make_shared<State>()), thread_(run, state_, clientName) {}

MidiSender::~MidiSender() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->queue.push_back(Command(Kind::Stop));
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
    if (state_->queuedSends >= kQueueCapacity) {
      startedDropping = !state_->dropping && !state_->failing;
      state_->dropping = true;
    } else {
      Command command(Kind::Send);
      command.bytes = bytes;
      state_->queue.push_back(command);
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
  Command command(Kind::Open, index, true);
  if (!ask(*state_, command)) return {false, true, kNotResponding};
  return {command.answer->ok, false, command.answer->text};
}

void MidiSender::close() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queue.push_back(Command(Kind::Close));
  }
  state_->work.notify_one();
}

int MidiSender::portCount() {
  Command command(Kind::Count, 0, true);
  if (!ask(*state_, command)) return 0;
  return static_cast<int>(command.answer->count);
}

std::string MidiSender::portName(unsigned int index) {
  Command command(Kind::Name, index, true);
  if (!ask(*state_, command)) return "";
  return command.answer->text;
}
