#pragma once
// Any thread: locked inside; its owner's callers put in, the sender thread takes out.
// What waits for the sender thread: two lanes under one lock. The message lane holds messages,
// opens, closes and the last stop, in the order they were given, so that each message goes to
// the port that was open when it was sent. The query lane holds port queries and the checks that
// answer opens; it goes ahead of every message, so a backlog never makes them late. The asker of
// a query waits for its answer a bounded time, then gives up.
//
// The message lane is bounded and send() never waits. While messages wait for a slow output, a
// newer bend or controller value takes the place of the one still waiting (MidiCoalescing.h);
// when the output keeps up every message waits its turn as it was sent. A note message is never
// dropped for lack of room; when the lane is full a value that replaces none is, with one log
// line per episode of dropping, none while the output is failing anyway.
//
// The callers' side is send(), push(), ask() and stop(); the sender thread's side is the rest.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "MidiCoalescing.h"

class MidiSendQueue {
public:
  using Clock = std::chrono::steady_clock;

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
    // The program ends at once: the sounding notes end now and the port closes.
    EndNotes,
  };

  struct Answer {
    bool done = false;
    bool abandoned = false;  // the asker stopped waiting
    bool ok = false;
    unsigned int count = 0;
    std::string text;
  };

  struct Command {
    explicit Command(Kind kind, unsigned int index = 0, std::shared_ptr<Answer> answer = nullptr)
        : kind(kind), index(index), answer(std::move(answer)) {}

    Kind kind;
    MidiBytes bytes{};
    unsigned int index;
    std::uint64_t openNumber = 0;  // an open's number, counted from 1
    Clock::time_point deadline{};  // by when EndNotes must be over
    // A query's answer; an open shares it with its check, which decides whether it goes ahead.
    std::shared_ptr<Answer> answer;
  };

  // A message, at the end of the message lane or in the place of a waiting value it replaces.
  void send(const MidiBytes& bytes);
  // An open, close or the stop, at the end of the message lane.
  void push(Command command);
  // Queues a query (and, for an open, the open itself among the messages) and waits for the
  // answer a bounded time. False when the sender did not answer in time; a query is then skipped
  // if it has not started yet, while an open still happens and logs its own failure.
  bool ask(Command query, std::optional<Command> message = std::nullopt);
  // Asks the sender thread, ahead of every message, to end the notes it sounds and close the
  // port, and waits for it until `deadline` at most. Returns at once when the thread has ended.
  void endNotesBy(Clock::time_point deadline);
  // Queues the stop and waits for the sender thread to finish() at most `timeout`. False when it
  // did not; `undelivered` then says how many messages were still waiting.
  bool stop(Clock::duration timeout, std::size_t& undelivered);

  // The sender thread is at work outside next(): a query asked meanwhile waits for it only a
  // bounded time.
  void markBusy();
  // Ends a wait in next() for its `interrupted` to be asked again. Any thread.
  void wake();

  // How the sender thread waits for its next command.
  struct Wait {
    // True while a message the output could not take yet waits at the head of its lane: only a
    // query or the interruption ends the wait early, and once it ends the next command is taken.
    bool retrying = false;
    // How long to wait at most: the retry's interval, or else how long before next() gives up
    // with Event::Idle. No bound when unset.
    std::optional<Clock::duration> bound;
    // What a full lane drops now would not have arrived either: no line is logged for it.
    bool outputFailing = false;
  };
  enum class Event {
    Command,      // taken, queries first
    Idle,         // nothing came within the bound
    Interrupted,  // `interrupted` said so; nothing was taken
    Abandoned,    // a query was taken whose asker no longer waits: there is nothing to do
  };
  struct Next {
    Event event;
    std::optional<Command> command;  // for Event::Command
  };
  Next next(const Wait& wait, const std::function<bool()>& interrupted);
  // A message the output could not take yet goes back to the head of its lane. `outputFull`: the
  // output carries no more for now, so the messages waiting behind it are behind.
  void putBack(Command command, bool outputFull);
  // Whether an open, close or the stop waits in the message lane.
  bool portCommandWaiting();
  // Hands a query's answer to its asker. True when the asker had stopped waiting for it.
  bool answered(const Command& query);
  // The sender thread's last call.
  void finish();

private:
  bool stuckLocked() const;
  Command takeLocked();

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable answered_;
  std::deque<Command> messages_;
  std::deque<Command> queries_;
  std::size_t queuedSends_ = 0;
  std::size_t queuedPortCommands_ = 0;  // opens, closes and the stop in the message lane
  bool dropping_ = false;
  bool behind_ = false;
  bool sending_ = false;  // the command now running is a message
  // The last message failed: the performer has been told, and what the full lane drops now
  // would not have arrived either.
  bool failing_ = false;
  bool finished_ = false;
  // When the command now running began; unset while the sender thread waits for work.
  Clock::time_point busySince_{};
};
