// Port listing, opening by index, and the failure line of an open.
#include "CapturedLog.h"
#include "MidiFixture.h"

// indexOf(0) and indexOf(1) are the receiver's two ports, which must sit next to each other in the
// listing; index count is one past the last port, and its name is the empty string (with no count,
// value_or(0) asks for index 0).
TEST_F(MidiOutTest, ListsTheReceiverPortsInRegistrationOrder) {
  const unsigned int first = indexOf(0);
  EXPECT_EQ(indexOf(1), first + 1);
  const int count = out_->getNumOutPorts().value_or(0);
  EXPECT_EQ(out_->getOutPortName(static_cast<unsigned int>(count)), "");
}

TEST_F(MidiOutTest, OpeningAPortReachesThatReceiverPortSilently) {
  captureStderr();
  // Port 1 first, then 0, so the second round opens a port while another is still open.
  for (int port : {1, 0}) {
    SCOPED_TRACE(port);
    openReceiverPort(port);
    EXPECT_TRUE(out_->isOpen());
    out_->sendNoteOn(1, 60 + port, 100);
    ASSERT_TRUE(receiver_->waitForEvents(1, 5s));
    // takeEvents empties the receiver, so the next round's waitForEvents(1) and the size check see
    // only that round's note.
    const std::vector<ReceivedEvent> events = receiver_->takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].port, port);
    EXPECT_EQ(events[0].bytes, (Bytes{0x90, static_cast<unsigned char>(60 + port), 100}));
  }
  EXPECT_EQ(capturedStderr(), "");
}

TEST_F(MidiOutTest, OpeningAMissingPortFailsWithOneLineAndLeavesNoPortOpen) {
  openReceiverPort(1);
  const int count = out_->getNumOutPorts().value_or(0);

  captureStderr();
  // An index equal to the count is the first one past the end: with two ports, index 2.
  EXPECT_FALSE(out_->openPort(static_cast<unsigned int>(count)));
  const std::string err = capturedStderr();

  EXPECT_EQ(err, "[ error ] ofxMidiOut: couldn't open port " + std::to_string(count) +
                     ": no such port, there are " + std::to_string(count) + " output ports\n");
  EXPECT_FALSE(out_->isOpen());
  // Port 1 was open before the failed open; this note must reach no receiver port.
  out_->sendNoteOn(1, 60, 100);
  EXPECT_FALSE(receiver_->waitForEvents(1, 300ms)) << "the port open before the failed open was not closed";
}
