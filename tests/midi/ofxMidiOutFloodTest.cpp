// A performer faster than the output: at JACK's common periods a fast drag never builds up a
// backlog, its release ends the note at once after the last bend, and a note released while
// the server stalls still ends once it runs again.
#include <algorithm>
#include <thread>

#include "CapturedLog.h"
#include "MidiFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 16000;

bool isNoteOff(const ReceivedEvent& e) { return (e.bytes[0] & 0xF0) == 0x80; }

// Waits, a bounded time, until the receiver holds a note-off; the events it then holds.
std::vector<ReceivedEvent> eventsUpToANoteOff(const JackReceiver& receiver, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::vector<ReceivedEvent> events = receiver.events();
    if (std::any_of(events.begin(), events.end(), isNoteOff) || Clock::now() > deadline) return events;
    std::this_thread::sleep_for(1ms);
  }
}

std::size_t countNoteOffs(const std::vector<ReceivedEvent>& events) {
  return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), isNoteOff));
}

class MidiFloodTest : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
    server_ = std::make_unique<JackServer>(JackServer::uniqueName(), JackServerKind::fromEnvironment(), GetParam());
    server_->makeDefault();
    receiver_ = std::make_unique<JackReceiver>(server_->name());
    out_ = std::make_unique<ofxMidiOut>();
    ASSERT_TRUE(out_->openPort(0));
  }

  void press() {
    out_->sendPitchBend(1, 8192);
    out_->sendControlChange(1, 1, 64);
    out_->sendNoteOn(1, 60, 100);
  }

  std::unique_ptr<JackServer> server_;
  std::unique_ptr<JackReceiver> receiver_;
  std::unique_ptr<ofxMidiOut> out_;
};

}  // namespace

TEST_P(MidiFloodTest, AFastDragThenAReleaseEndsTheNoteAtOnceAfterTheLastBend) {
  captureStderr();
  press();
  // Every bend differs and rises, so that one arriving out of order shows.
  for (int i = 0; i < kMoves; ++i) {
    out_->sendPitchBend(1, i);
    out_->sendControlChange(1, 1, i * 127 / kMoves);
  }
  const Clock::time_point released = Clock::now();
  out_->sendNoteOff(1, 60, 100);

  const std::vector<ReceivedEvent> events = eventsUpToANoteOff(*receiver_, 5s);
  ASSERT_EQ(countNoteOffs(events), 1u) << events.size() << " arrived";
  // Generous: this catches a backlog (seconds at this period before), not slowness.
  EXPECT_LT(events.back().received - released, 1s) << "the note-off waited behind the drag";
  EXPECT_FALSE(receiver_->waitForEvents(events.size() + 1, 300ms)) << "something arrived after the note-off";
  EXPECT_EQ(capturedStderr(), "");

  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(events[0].bytes, (Bytes{0xE0, 0x00, 0x40}));
  EXPECT_EQ(events[1].bytes, (Bytes{0xB0, 0x01, 64}));
  EXPECT_EQ(events[2].bytes, (Bytes{0x90, 60, 100}));
  const std::size_t last = events.size() - 1;
  EXPECT_EQ(events[last].bytes, (Bytes{0x80, 60, 100}));
  // The last two before the note-off are the final bend and modulation, in either order: a
  // value that waited gives its place to the newest.
  const int finalBend = kMoves - 1;
  const Bytes bend{0xE0, finalBend & 0x7F, finalBend >> 7};
  const Bytes modulation{0xB0, 0x01, finalBend * 127 / kMoves};
  const std::vector<Bytes> lastTwo = {events[last - 2].bytes, events[last - 1].bytes};
  EXPECT_TRUE(lastTwo == (std::vector<Bytes>{bend, modulation}) || lastTwo == (std::vector<Bytes>{modulation, bend}))
      << hexBytes(lastTwo[0]) << ", " << hexBytes(lastTwo[1]);
  int previous = -1;
  for (std::size_t i = 3; i < last; ++i) {
    const Bytes& m = events[i].bytes;
    if (m[0] != 0xE0) continue;
    const int value = m[1] | (m[2] << 7);
    ASSERT_GT(value, previous) << "a bend arrived out of order, event " << i;
    previous = value;
  }
}

// The server stops (SIGSTOP) while a note sounds, for longer than the kit waits before it gives
// the server up as stalled, and the note is released meanwhile: once the server runs again the
// note ends, with nothing more sent. The cycles an asynchronous server runs as it resumes are
// late and drop what a client wrote in them: on a busy machine the note-off went with them.
TEST_P(MidiFloodTest, ANoteReleasedDuringAStallEndsOnceTheServerRunsAgain) {
  press();
  ASSERT_TRUE(receiver_->waitForEvents(3, 5s));

  captureStderr();
  server_->pause();
  // More than a cycle takes, so the output is still busy when the release comes: bends, which
  // replace each other, and a value for every controller of the other channels, which replace
  // none, so the kit has to wait for the stopped server whatever the cycle carried before.
  for (int i = 0; i < 5000; ++i) out_->sendPitchBend(1, i);
  for (int channel = 2; channel <= 16; ++channel) {
    for (int controller = 0; controller < 128; ++controller) out_->sendControlChange(channel, controller, 1);
  }
  out_->sendNoteOff(1, 60, 100);
  std::this_thread::sleep_for(1500ms);
  server_->resume();

  const std::vector<ReceivedEvent> events = eventsUpToANoteOff(*receiver_, 5s);
  EXPECT_EQ(countNoteOffs(events), 1u) << "the note hangs";
  EXPECT_FALSE(receiver_->waitForEvents(events.size() + 1, 300ms)) << "something arrived after the note-off";
  EXPECT_EQ(events.back().bytes, (Bytes{0x80, 60, 100}));
  EXPECT_EQ(capturedStderr(),
            "[ error ] ofxMidiOut: couldn't send message: the JACK server has stalled\n");
}

// Note messages replace none, so a burst of them goes out batch after batch, and two batches
// can reach one cycle together. That cycle must still fit what the server takes: PipeWire's
// libjack loses a cycle of more than 1,364 events whole, while every write reported success.
TEST_P(MidiFloodTest, EveryNoteMessageOfABurstArrivesInOrder) {
  constexpr int kNotes = 10000;  // note-ons and note-offs: 20,000 messages
  std::vector<Bytes> sent;
  captureStderr();
  for (int i = 0; i < kNotes; ++i) {
    const int pitch = i % 128;
    const int velocity = 1 + i / 128 % 127;  // with the pitch, tells every note from its neighbours
    out_->sendNoteOn(1, pitch, velocity);
    out_->sendNoteOff(1, pitch, velocity);
    sent.push_back({0x90, static_cast<unsigned char>(pitch), static_cast<unsigned char>(velocity)});
    sent.push_back({0x80, static_cast<unsigned char>(pitch), static_cast<unsigned char>(velocity)});
  }
  receiver_->waitForEvents(sent.size(), 10s);
  EXPECT_EQ(capturedStderr(), "");
  const std::vector<ReceivedEvent> events = receiver_->events();
  std::size_t matching = 0;
  while (matching < std::min(events.size(), sent.size()) && events[matching].bytes == sent[matching]) ++matching;
  ASSERT_EQ(events.size(), sent.size()) << "in order up to message " << matching;
  EXPECT_EQ(matching, sent.size()) << "out of order or lost from message " << matching;
}

INSTANTIATE_TEST_SUITE_P(Period, MidiFloodTest, testing::Values(1024, 2048),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });
