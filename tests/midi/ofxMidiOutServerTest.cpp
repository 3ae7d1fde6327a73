// What the kit does when its JACK server restarts, stalls, or runs without realtime scheduling.
#include <algorithm>
#include <functional>
#include <thread>

#include "CapturedLog.h"
#include "MidiFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The kit has let go of a dead server when it answers a port count with 0 again: it looks for
// a server only after it has closed its clients of the dead one. Only then may this process
// open a client of a new server, since libjack keeps the state of one server per process.
bool kitHasLetGo(ofxMidiOut& out) {
  return eventually([&] { return out.getNumOutPorts() == std::optional<int>(0); });
}

struct RestartCase {
  const char* name;
  bool sameName;
};

class MidiServerRestartTest : public testing::TestWithParam<RestartCase> {};

}  // namespace

// Killed in the middle of a note; a new server then starts under the same name (found at the
// next port count, and played on) or under another one (not the kit's server: no ports).
TEST_P(MidiServerRestartTest, TheNextCountLooksForTheServerAgain) {
  JackServer server;
  server.makeDefault();
  auto receiver = std::make_unique<JackReceiver>(server.name());
  ofxMidiOut out;
  ASSERT_TRUE(out.openPort(1));
  out.sendNoteOn(1, 60, 100);
  ASSERT_TRUE(receiver->waitForEvents(1, 5s)) << receiver->lateCyclesNote();

  captureStderr();
  server.kill();
  receiver.reset();
  ASSERT_TRUE(kitHasLetGo(out));
  EXPECT_FALSE(out.isOpen()) << "its port went with the server";
  // The note's server is gone: its note-off is told once, not per message.
  out.sendNoteOff(1, 60, 100);
  out.sendNoteOff(1, 60, 100);

  std::unique_ptr<JackServer> other;
  if (GetParam().sameName) {
    server.restart();
  } else {
    other = std::make_unique<JackServer>(JackServer::uniqueName("mc-other"));
  }
  JackReceiver again(GetParam().sameName ? server.name() : other->name());
  if (GetParam().sameName) {
    EXPECT_EQ(out.getNumOutPorts(), 2);
    EXPECT_EQ(out.getOutPortName(0), again.portName(0));
    ASSERT_TRUE(out.openPort(0));
    EXPECT_TRUE(out.isOpen());
    out.sendNoteOn(1, 62, 100);
    out.sendNoteOff(1, 62, 100);
    ASSERT_TRUE(again.waitForEvents(2, 5s)) << again.lateCyclesNote();
    const std::vector<ReceivedEvent> events = again.events();
    EXPECT_EQ(events[0].bytes, (Bytes{0x90, 62, 100}));
    EXPECT_EQ(events[1].bytes, (Bytes{0x80, 62, 100}));
    EXPECT_EQ(events[1].port, 0);
  } else {
    EXPECT_EQ(out.getNumOutPorts(), 0);
    EXPECT_FALSE(out.openPort(0));
  }

  std::vector<std::string> err = lines(capturedStderr());
  std::vector<std::string> expected = {"[ error ] ofxMidiOut: couldn't send message: the JACK server has stopped"};
  if (!GetParam().sameName) {
    expected.push_back("[ error ] ofxMidiOut: couldn't open port 0: no MIDI output system is available");
  }
  // Told by two threads, the kit's and this one.
  std::sort(err.begin(), err.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(err, expected);
}

INSTANTIATE_TEST_SUITE_P(Server, MidiServerRestartTest,
                         testing::Values(RestartCase{"SameName", true}, RestartCase{"AnotherName", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that hangs: the kit's calls stay prompt, the messages it cannot take are dropped
// with one line, and once it runs again so do the messages.
TEST(MidiServerStallTest, MessagesAreDroppedWithOneLineUntilItRunsAgain) {
  JackServer server;
  server.makeDefault();
  JackReceiver receiver(server.name());
  ofxMidiOut out;
  ASSERT_TRUE(out.openPort(0));
  out.sendNoteOn(1, 60, 100);
  ASSERT_TRUE(receiver.waitForEvents(1, 5s)) << receiver.lateCyclesNote();

  captureStderr();
  server.pause();
  // Values of one controller replace each other while they wait, and on a busy machine so many
  // wait that fewer than a cycle's worth reach the output: a value for every controller of the
  // other channels replaces none, so the kit has to wait for the stopped server.
  for (int i = 0; i < 10000; ++i) out.sendControlChange(1, 1, i & 0x7F);
  for (int channel = 2; channel <= 16; ++channel) {
    for (int controller = 0; controller < 128; ++controller) out.sendControlChange(channel, controller, 1);
  }
  EXPECT_EQ(out.getNumOutPorts(), 2) << "a query waited behind the messages";
  // Longer than the kit waits for a cycle before it gives the server up as stalled.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(out.getNumOutPorts(), 2) << "the kit is stuck on the stalled server";
  server.resume();
  const Bytes noteOff = {0x80, 60, 100};
  ASSERT_TRUE(eventually([&] {
    out.sendNoteOff(1, 60, 100);
    std::this_thread::sleep_for(50ms);
    for (const ReceivedEvent& e : receiver.events()) {
      if (e.bytes == noteOff) return true;
    }
    return false;
  })) << "nothing arrives after the server runs again";

  const std::vector<std::string> err = lines(capturedStderr());
  int stalled = 0;
  for (const std::string& line : err) {
    if (line == "[ error ] ofxMidiOut: couldn't send message: the JACK server has stalled") {
      ++stalled;
    } else {
      EXPECT_EQ(line, "[ error ] ofxMidiOut: couldn't send message: the MIDI output is not keeping up, dropping messages");
    }
  }
  EXPECT_EQ(stalled, 1);
  EXPECT_LE(err.size(), 2u);
}

namespace {

struct KindCase {
  const char* name;
  bool realtime;
  const char* jackdOutput;
  const char* pipewireOutput;
};

class MidiServerKindTest : public testing::TestWithParam<KindCase> {};

}  // namespace

// Without realtime scheduling JACK itself loses MIDI on a busy machine: the performer is told
// once, however often ports are opened. The warning follows how the clients' process threads
// run, which PipeWire's libjack does not tell through jack_is_realtime.
TEST_P(MidiServerKindTest, ANonRealtimeServerIsWarnedOfOnce) {
  JackServerKind kind = JackServerKind::fromEnvironment();
  kind.synchronous = true;
  kind.realtime = GetParam().realtime;
  const bool pipewire = kind.server == JackServerKind::Server::PipeWire;
  JackServer server(JackServer::uniqueName(), kind);
  server.makeDefault();
  JackReceiver receiver(server.name());
  captureStdout();
  {
    ofxMidiOut out;
    EXPECT_TRUE(out.openPort(0));
    EXPECT_TRUE(out.openPort(1));
    EXPECT_EQ(out.getNumOutPorts(), 2);
  }
  EXPECT_EQ(capturedStdout(), pipewire ? GetParam().pipewireOutput : GetParam().jackdOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Server, MidiServerKindTest,
    testing::Values(KindCase{"NotRealtime", false,
                             "[warning] ofxMidiOut: the JACK server does not run in realtime mode: on a busy machine MIDI "
                             "messages may arrive late or be lost (start jackd with --realtime)\n",
                             "[warning] ofxMidiOut: PipeWire does not run its JACK clients in realtime mode: on a busy "
                             "machine MIDI messages may arrive late or be lost (let PipeWire use realtime scheduling: "
                             "RealtimeKit, or a realtime priority limit for its user)\n"},
                    KindCase{"Realtime", true, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });
