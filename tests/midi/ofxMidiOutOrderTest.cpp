// Messages keep their order, also across port closes and opens, and survive destruction.
#include <optional>
#include <thread>

#include "MidiFixture.h"
#include "ofEndAtOnce.h"

namespace {

Bytes control(int value, int controller = 1) {
  return {0xB0, static_cast<unsigned char>(controller), static_cast<unsigned char>(value)};
}

// Message i of a long run of notes, which are never replaced however late they are: a
// note-on, then its note-off, with bytes that differ from message to message.
void sendNote(ofxMidiOut& out, int i) {
  if (i % 2 == 0) {
    out.sendNoteOn(1, (i / 2) & 0x7F, 1 + (i >> 8));
  } else {
    out.sendNoteOff(1, (i / 2) & 0x7F, 1 + (i >> 8));
  }
}

Bytes note(int i) {
  return {static_cast<unsigned char>(i % 2 == 0 ? 0x90 : 0x80), static_cast<unsigned char>((i / 2) & 0x7F),
          static_cast<unsigned char>(1 + (i >> 8))};
}

}  // namespace

TEST_F(MidiOutTest, MessagesArriveInOrderOnThePortOpenWhenTheyWereSent) {
  const unsigned int port0 = indexOf(0);
  const unsigned int port1 = indexOf(1);

  ASSERT_TRUE(out_->openPort(port0));
  for (int v : {1, 2, 3}) out_->sendControlChange(1, 1, v);
  out_->closePort();
  out_->sendControlChange(1, 1, 99);
  ASSERT_TRUE(out_->openPort(port1));
  for (int v : {4, 5, 6}) out_->sendControlChange(1, 1, v);
  ASSERT_TRUE(out_->openPort(port0));
  out_->sendControlChange(1, 1, 7);

  ASSERT_TRUE(receiver_->waitForEvents(7, 5s));
  EXPECT_FALSE(receiver_->waitForEvents(8, 300ms)) << "a message sent with no port open arrived";
  const std::vector<ReceivedEvent> events = receiver_->events();
  const std::vector<std::pair<int, Bytes>> expected = {
      {0, control(1)}, {0, control(2)}, {0, control(3)}, {1, control(4)},
      {1, control(5)}, {1, control(6)}, {0, control(7)}};
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].port, expected[i].first);
    EXPECT_EQ(events[i].bytes, expected[i].second);
  }
}

TEST_F(MidiOutTest, DestructionDeliversWhatIsQueuedFirst) {
  openReceiverPort(0);
  // Far more than one JACK period's MIDI buffer holds, as after a stall or at the end of a
  // fast performance.
  constexpr int kCount = 4000;
  for (int i = 0; i < kCount; ++i) sendNote(*out_, i);
  out_.reset();

  ASSERT_TRUE(receiver_->waitForEvents(kCount, 5s)) << receiver_->events().size() << " arrived";
  const std::vector<ReceivedEvent> events = receiver_->events();
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(events[i].bytes, note(i)) << "message " << i;
}

// Port queries and opens answer at once while thousands of messages still wait for delivery,
// and the messages keep their port all the same.
TEST_F(MidiOutTest, QueriesAndOpensGoAheadOfABacklog) {
  const unsigned int port0 = indexOf(0);
  const unsigned int port1 = indexOf(1);
  const std::optional<int> count = out_->getNumOutPorts();
  ASSERT_TRUE(out_->openPort(port0));
  // Several JACK cycles' worth, sent faster than the sender hands them on.
  constexpr int kBacklog = 20000;
  for (int i = 0; i < kBacklog; ++i) sendNote(*out_, i);

  EXPECT_EQ(out_->getNumOutPorts(), count);
  EXPECT_EQ(out_->getOutPortName(port1), receiver_->portName(1));
  EXPECT_TRUE(out_->openPort(port1)) << "the open was not answered in time";
  out_->sendNoteOn(1, 60, 100);

  ASSERT_TRUE(receiver_->waitForEvents(kBacklog + 1, 10s)) << receiver_->events().size() << " arrived";
  const std::vector<ReceivedEvent> events = receiver_->events();
  for (int i = 0; i < kBacklog; ++i) {
    ASSERT_EQ(events[i].port, 0) << "message " << i;
    ASSERT_EQ(events[i].bytes, note(i)) << "message " << i;
  }
  EXPECT_EQ(events[kBacklog].port, 1);
  EXPECT_EQ(events[kBacklog].bytes, (Bytes{0x90, 60, 100}));
}

// The program ends at once, wherever its own end has got to: the notes the port sounds end on
// their channels, and what is sent after that goes nowhere.
TEST_F(MidiOutTest, AnEndAtOnceEndsTheSoundingNotesAndSendsNothingAfter) {
  openReceiverPort(1);
  out_->sendNoteOn(1, 60, 100);
  out_->sendNoteOn(2, 64, 90);
  out_->sendNoteOn(1, 67, 80);
  out_->sendNoteOff(1, 67, 80);
  ASSERT_TRUE(receiver_->waitForEvents(4, 2s));
  ofRunEndAtOnceSteps(200ms);
  out_->sendNoteOn(1, 72, 100);
  ASSERT_TRUE(receiver_->waitForEvents(6, 2s));
  // Long enough for a message sent after the end to arrive, were it sent.
  std::this_thread::sleep_for(100ms);
  std::vector<Bytes> received;
  for (const ReceivedEvent& event : receiver_->events()) received.push_back(event.bytes);
  EXPECT_EQ(received, (std::vector<Bytes>{{0x90, 60, 100}, {0x91, 64, 90}, {0x90, 67, 80}, {0x80, 67, 80},
                                          {0x80, 60, 64}, {0x81, 64, 64}}));
}
