#include "MidiSendQueue.h"

#include "ofLog.h"

namespace {

using Clock = MidiSendQueue::Clock;

const char* const kModule = "ofxMidiOut";

// Far more than a healthy back end ever holds: a frame sends a handful of messages, and waiting
// values are replaced rather than queued.
constexpr std::size_t kQueueCapacity = 4096;
// Long enough for a port open over JACK (a few server round trips), short enough that the
// frame loop only stutters when the MIDI system hangs.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(500);
// The output is behind once it carries no more for now (a JACK cycle's share is used up), once
// one send has taken this long (a send that blocks: a DIN wire, a full driver buffer), or once
// this many messages wait (a stalled server); from then until nothing waits, waiting values are
// replaced. A healthy output takes each message within microseconds of its hand-off: a frame's
// few messages, and a burst of hundreds, go out as they were given.
constexpr std::size_t kBehindMessages = 1024;
constexpr auto kBehindSend = std::chrono::microseconds(500);

}  // namespace

void MidiSendQueue::send(const MidiBytes& bytes) {
  bool startedDropping = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool sendBlocks = sending_ && Clock::now() - busySince_ > kBehindSend;
    if (messages_.size() >= kBehindMessages || sendBlocks) {
      behind_ = true;
    }
    if (behind_) {
      const std::optional<std::size_t> dropped = putInPlace(
          messages_, bytes, [](Command& c) -> MidiBytes* { return c.kind == Kind::Send ? &c.bytes : nullptr; });
      if (dropped) {
        queuedSends_ -= *dropped;
        return;
      }
    }
    if (queuedSends_ >= kQueueCapacity && !isNoteMessage(bytes)) {
      startedDropping = !dropping_ && !failing_;
      dropping_ = true;
    } else {
      Command command(Kind::Send);
      command.bytes = bytes;
      messages_.push_back(command);
      ++queuedSends_;
    }
  }
  if (startedDropping) {
    ofLogError(kModule) << "couldn't send message: " << "the MIDI output is not keeping up, dropping messages";
    return;
  }
  work_.notify_one();
}

void MidiSendQueue::push(Command command) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(command));
    ++queuedPortCommands_;
  }
  work_.notify_one();
}

bool MidiSendQueue::ask(Command query, std::optional<Command> message) {
  std::shared_ptr<Answer> answer = query.answer;
  std::unique_lock<std::mutex> lock(mutex_);
  const bool stuck = stuckLocked();
  // A thread stuck in the library will not come back soon; don't make every call wait for it.
  if (stuck && !message) return false;
  queries_.push_back(std::move(query));
  if (message) {
    messages_.push_back(std::move(*message));
    ++queuedPortCommands_;
  }
  work_.notify_one();
  if (!stuck && answered_.wait_for(lock, kAnswerTimeout, [&] { return answer->done; })) return true;
  answer->abandoned = true;
  return false;
}

void MidiSendQueue::endNotesBy(Clock::time_point deadline) {
  auto answer = std::make_shared<Answer>();
  Command command(Kind::EndNotes, 0, answer);
  command.deadline = deadline;
  std::unique_lock<std::mutex> lock(mutex_);
  if (finished_) return;
  queries_.push_front(std::move(command));
  work_.notify_one();
  answered_.wait_until(lock, deadline, [&] { return answer->done || finished_; });
}

bool MidiSendQueue::stop(Clock::duration timeout, std::size_t& undelivered) {
  std::unique_lock<std::mutex> lock(mutex_);
  messages_.push_back(Command(Kind::Stop));
  ++queuedPortCommands_;
  work_.notify_one();
  if (answered_.wait_for(lock, timeout, [&] { return finished_; })) return true;
  undelivered = queuedSends_;
  return false;
}

void MidiSendQueue::markBusy() {
  std::lock_guard<std::mutex> lock(mutex_);
  busySince_ = Clock::now();
}

void MidiSendQueue::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  work_.notify_all();
}

MidiSendQueue::Next MidiSendQueue::next(const Wait& wait, const std::function<bool()>& interrupted) {
  std::unique_lock<std::mutex> lock(mutex_);
  busySince_ = {};
  sending_ = false;
  failing_ = wait.outputFailing;
  const auto due = [&] {
    return !queries_.empty() || (!wait.retrying && !messages_.empty()) || interrupted();
  };
  bool woken = true;
  if (wait.bound) {
    woken = work_.wait_for(lock, *wait.bound, due);
  } else {
    work_.wait(lock, due);
  }
  busySince_ = Clock::now();
  if (!woken && !wait.retrying) return {Event::Idle, std::nullopt};
  if (interrupted()) return {Event::Interrupted, std::nullopt};
  Command command = takeLocked();
  // A query nobody waits for any more is pointless; an open's check still decides the open.
  if ((command.kind == Kind::Count || command.kind == Kind::Name) && command.answer->abandoned) {
    return {Event::Abandoned, std::nullopt};
  }
  return {Event::Command, std::move(command)};
}

MidiSendQueue::Command MidiSendQueue::takeLocked() {
  std::deque<Command>& lane = queries_.empty() ? messages_ : queries_;
  Command command = std::move(lane.front());
  lane.pop_front();
  if (command.kind == Kind::Send) --queuedSends_;
  if (&lane == &messages_ && command.kind != Kind::Send) --queuedPortCommands_;
  sending_ = command.kind == Kind::Send;
  if (messages_.empty()) {
    dropping_ = false;
    behind_ = false;
  }
  return command;
}

void MidiSendQueue::putBack(Command command, bool outputFull) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (outputFull) behind_ = true;
  messages_.push_front(std::move(command));
  ++queuedSends_;
}

bool MidiSendQueue::portCommandWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queuedPortCommands_ > 0;
}

bool MidiSendQueue::answered(const Command& query) {
  std::unique_lock<std::mutex> lock(mutex_);
  query.answer->done = true;
  const bool abandoned = query.answer->abandoned;
  lock.unlock();
  answered_.notify_all();
  return abandoned;
}

void MidiSendQueue::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  answered_.notify_all();
}

bool MidiSendQueue::stuckLocked() const {
  return busySince_ != Clock::time_point{} && Clock::now() - busySince_ > kAnswerTimeout;
}
