// The bytes that reach a real receiver for each kind of message.
#include <functional>

#include "CapturedLog.h"
#include "MidiFixture.h"

namespace {

// Each case sends one message through the kit and gives the three bytes the receiver has to get.
struct BytesCase {
  const char* what;
  std::function<void(ofxMidiOut&)> send;
  Bytes expected;
};

// Channels 1 to 16 become status nibbles 0 to 15; a bend is split into its low seven bits then its
// high seven, so 0x1ABC gives 0x3C then 0x35, and 16384 or -1 wrap within fourteen bits. Note data
// keep eight bits: 300 arrives as 0x2C.
const BytesCase kCases[] = {
    {"note-on", [](ofxMidiOut& o) { o.sendNoteOn(1, 60, 100); }, {0x90, 0x3C, 0x64}},
    {"note-on on channel 16", [](ofxMidiOut& o) { o.sendNoteOn(16, 127, 127); }, {0x9F, 0x7F, 0x7F}},
    {"note-on data keeps eight bits", [](ofxMidiOut& o) { o.sendNoteOn(1, 200, 300); }, {0x90, 0xC8, 0x2C}},
    {"note-off", [](ofxMidiOut& o) { o.sendNoteOff(1, 60, 100); }, {0x80, 0x3C, 0x64}},
    {"note-off on channel 10", [](ofxMidiOut& o) { o.sendNoteOff(10, 0, 0); }, {0x89, 0x00, 0x00}},
    {"modulation", [](ofxMidiOut& o) { o.sendControlChange(1, 1, 63); }, {0xB0, 0x01, 0x3F}},
    {"modulation on channel 16", [](ofxMidiOut& o) { o.sendControlChange(16, 1, 127); }, {0xBF, 0x01, 0x7F}},
    {"pitch-bend centre", [](ofxMidiOut& o) { o.sendPitchBend(1, 8192); }, {0xE0, 0x00, 0x40}},
    {"pitch-bend bottom", [](ofxMidiOut& o) { o.sendPitchBend(1, 0); }, {0xE0, 0x00, 0x00}},
    {"pitch-bend top", [](ofxMidiOut& o) { o.sendPitchBend(1, 16383); }, {0xE0, 0x7F, 0x7F}},
    {"pitch-bend low and high seven bits", [](ofxMidiOut& o) { o.sendPitchBend(2, 0x1ABC); }, {0xE1, 0x3C, 0x35}},
    {"pitch-bend above the range is masked", [](ofxMidiOut& o) { o.sendPitchBend(3, 16384); }, {0xE2, 0x00, 0x00}},
    {"pitch-bend below the range is masked", [](ofxMidiOut& o) { o.sendPitchBend(1, -1); }, {0xE0, 0x7F, 0x7F}},
};

}  // namespace

TEST_F(MidiOutTest, EachMessageArrivesAsItsThreeBytes) {
  openReceiverPort(1);
  for (const BytesCase& c : kCases) c.send(*out_);

  // The failure message reports how many events arrived within the five seconds.
  ASSERT_TRUE(receiver_->waitForEvents(std::size(kCases), 5s)) << receiver_->events().size() << " arrived";
  const std::vector<ReceivedEvent> events = receiver_->events();
  ASSERT_EQ(events.size(), std::size(kCases));
  // Events are checked by index, so they have to arrive in the order they were sent.
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(kCases[i].what);
    EXPECT_EQ(events[i].bytes, kCases[i].expected);
    EXPECT_EQ(events[i].port, 1);
  }
}

TEST_F(MidiOutTest, NothingIsSentOrReportedWithoutAnOpenPort) {
  // Capturing stderr checks that sends without an open port are dropped without any report.
  captureStderr();
  out_->sendNoteOn(1, 60, 100);
  out_->sendPitchBend(1, 8192);
  openReceiverPort(0);
  out_->closePort();
  out_->sendControlChange(1, 1, 63);
  // Closing a port that is already closed has to stay silent as well.
  out_->closePort();
  // Waiting 300 ms without an event stands for nothing having been sent.
  EXPECT_FALSE(receiver_->waitForEvents(1, 300ms));
  EXPECT_EQ(capturedStderr(), "");
  EXPECT_FALSE(out_->isOpen());
}
