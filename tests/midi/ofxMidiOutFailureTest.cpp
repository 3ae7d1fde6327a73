// What the performer meets when the MIDI system is missing, dies, or cannot keep up: one clear
// line each time, and no call that hangs.
#include <thread>

#include "CapturedLog.h"
#include "MidiFixture.h"
#include "ScopedEnvironment.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous bounds: these catch hangs, not slowness.
constexpr auto kPrompt = 3s;
constexpr auto kDestructionBound = 5s;

std::size_t countContaining(const std::vector<std::string>& all, const std::string& part) {
  std::size_t n = 0;
  for (const std::string& line : all) n += line.find(part) != std::string::npos;
  return n;
}

void expectAllKitErrors(const std::vector<std::string>& all) {
  for (const std::string& line : all) EXPECT_EQ(line.rfind("[ error ] ofxMidiOut: ", 0), 0u) << line;
}

class NoMidiSystemTest : public ::testing::Test {
protected:
  ScopedEnvironment noServer_{JackServer::noServerEnvironment()};
};

}  // namespace

TEST_F(NoMidiSystemTest, NoPortsOneLineForTheOpenAndSilentDrops) {
  captureStderr();
  {
    ofxMidiOut out;
    EXPECT_EQ(out.getNumOutPorts(), 0);
    EXPECT_EQ(out.getOutPortName(0), "");
    EXPECT_FALSE(out.openPort(1));
    EXPECT_FALSE(out.isOpen());
    out.sendNoteOn(1, 60, 100);
    out.sendPitchBend(1, 8192);
    out.sendControlChange(1, 1, 0);
    out.sendNoteOff(1, 60, 100);
    out.closePort();
  }
  EXPECT_EQ(capturedStderr(),
            "[ error ] ofxMidiOut: couldn't open port 1: no MIDI output system is available\n");
}

// A server started after the program is found at the next open (F2 stepping, say).
TEST_F(NoMidiSystemTest, AServerStartedLaterIsFoundAtTheNextOpen) {
  ofxMidiOut out;
  captureStderr();
  EXPECT_FALSE(out.openPort(0));
  capturedStderr();
  JackServer server;
  server.makeDefault();
  JackReceiver receiver(server.name());
  EXPECT_EQ(out.getNumOutPorts(), 2);
  ASSERT_TRUE(out.openPort(0));
  out.sendNoteOn(1, 60, 100);
  ASSERT_TRUE(receiver.waitForEvents(1, 5s)) << receiver.lateCyclesNote();
  EXPECT_EQ(receiver.events()[0].bytes, (Bytes{0x90, 60, 100}));
}

TEST(MidiServerDeathTest, CallsStayPromptAndEachProblemIsOneLine) {
  JackServer server;
  server.makeDefault();
  auto receiver = std::make_unique<JackReceiver>(server.name());
  auto out = std::make_unique<ofxMidiOut>();
  ASSERT_TRUE(out->openPort(0));
  out->sendNoteOn(1, 60, 100);
  ASSERT_TRUE(receiver->waitForEvents(1, 5s)) << receiver->lateCyclesNote();

  captureStderr();
  server.kill();
  receiver.reset();
  // Past RtMidi's ring buffer (about 2,300 messages) and past our own queue.
  const auto start = Clock::now();
  for (int i = 0; i < 20000; ++i) out->sendControlChange(1, 1, i & 0x7F);
  EXPECT_LT(Clock::now() - start, kPrompt);

  const auto deadline = Clock::now() + 5s;
  while (out->getNumOutPorts() != 0 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(out->getNumOutPorts(), 0) << "the dead server's ports are still listed, or the kit is stuck";
  EXPECT_EQ(out->getOutPortName(0), "");
  EXPECT_FALSE(out->openPort(0));
  for (int i = 0; i < 1000; ++i) out->sendNoteOff(1, 60, 100);

  const auto destroyStart = Clock::now();
  out.reset();
  EXPECT_LT(Clock::now() - destroyStart, kDestructionBound);

  const std::string captured = capturedStderr();
  const std::vector<std::string> err = lines(captured);
  expectAllKitErrors(err);
  EXPECT_EQ(countContaining(err, "couldn't open port 0: no MIDI output system is available"), 1u) << captured;
  EXPECT_LE(countContaining(err, "couldn't send message: "), 2u) << "one line per problem, not per message\n"
                                                                  << captured;
  EXPECT_LE(err.size(), 4u) << captured;
}

// A flood of one controller faster than JACK takes it: the values that waited give way to newer
// ones, nothing is told, and the last value is the last to arrive.
TEST_F(MidiOutTest, AFloodLeavesItsLatestValueWithoutALine) {
  openReceiverPort(0);
  constexpr int kSent = 200000;

  captureStderr();
  for (int i = 0; i < kSent; ++i) out_->sendControlChange(1, 1, i & 0x7F);
  out_->sendControlChange(1, 1, 5);
  out_.reset();
  EXPECT_EQ(capturedStderr(), "");

  const std::vector<ReceivedEvent> events = receiver_->events();
  ASSERT_FALSE(events.empty());
  EXPECT_LT(events.size(), static_cast<std::size_t>(kSent)) << "nothing waiting was replaced";
  for (const ReceivedEvent& e : events) {
    ASSERT_EQ(e.bytes.size(), 3u);
    ASSERT_EQ(e.bytes[0], 0xB0);
    ASSERT_EQ(e.bytes[1], 0x01) << "every message that arrives arrives whole";
  }
  EXPECT_EQ(events.back().bytes, (Bytes{0xB0, 0x01, 5}));
}
