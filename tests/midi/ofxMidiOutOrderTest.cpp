// Messages keep their order, also across port closes and opens, and survive destruction.
#include "MidiFixture.h"

namespace {

Bytes control(int value) { return {0xB0, 0x01, static_cast<unsigned char>(value)}; }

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
  constexpr int kCount = 1000;
  for (int i = 0; i < kCount; ++i) out_->sendControlChange(1, i >> 7, i & 0x7F);
  out_.reset();

  ASSERT_TRUE(receiver_->waitForEvents(kCount, 5s)) << receiver_->events().size() << " arrived";
  const std::vector<ReceivedEvent> events = receiver_->events();
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(events[i].bytes, (Bytes{0xB0, static_cast<unsigned char>(i >> 7), static_cast<unsigned char>(i & 0x7F)}))
        << "message " << i;
  }
}
