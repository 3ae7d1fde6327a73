// The take saved beside each picture: read back with midicsv, every file holds what the JACK
// receiver got during its take, on one track per port named after it, at the times the MIDI
// system took them; a note held across Return ends in one file and starts the next.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "MidiCsv.h"
#include "appFixture.h"
#include "ofUtils.h"
#include "snapshotFixtures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Midi = std::vector<std::vector<int>>;  // {receiver port, status, data1, data2}

enum class Act { Press, Drag, Release, Return, FailingReturn, Backspace, NextPort, NextChannel };

struct Step {
  Act act;
  int x = 0, y = 0;
  size_t sends = 0;  // messages the step sends
};

// A file the case expects: the messages received since its take began, with what a held note
// adds at the start and at the end.
struct ExpectedFile {
  Midi opening;
  Midi closing;
};

struct TakeCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<ExpectedFile> files;
};

// A message as the receiver got it, with the times the hook that sent it began and the message
// arrived.
struct Sent {
  std::vector<int> midi;
  Clock::time_point from, to;
};

class Takes : public JackAppTest, public testing::WithParamInterface<TakeCase> {
protected:
  void SetUp() override {
    takeFrom = Clock::now();
    JackAppTest::SetUp();
    takeTo = Clock::now();
    folder = ofToDataPath("");
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    JackAppTest::TearDown();
    fs::remove_all(folder);
    fs::remove(folder.substr(0, folder.size() - 1));
  }

  void run(const Step& step) {
    const Clock::time_point from = Clock::now();
    switch (step.act) {
      case Act::Press: app->mousePressed(step.x, step.y, 0); break;
      case Act::Drag: app->mouseDragged(step.x, step.y, 0); break;
      case Act::Release: app->mouseReleased(step.x, step.y, 0); break;
      case Act::Backspace: app->keyPressed(OF_KEY_BACKSPACE); break;
      case Act::NextPort: app->keyPressed(OF_KEY_F2); app->keyPressed(OF_KEY_F2); break;
      case Act::NextChannel: app->keyPressed(OF_KEY_F3); app->keyPressed(OF_KEY_F3); break;
      case Act::Return: app->keyPressed(OF_KEY_RETURN); break;
      case Act::FailingReturn:
        // A plain file where the data folder should be makes the save fail.
        fs::remove_all(folder);
        writeFile(folder.substr(0, folder.size() - 1), "in the way");
        app->keyPressed(OF_KEY_RETURN);
        break;
    }
    const Midi midi = step.sends ? takeMidi(step.sends) : Midi{};
    // Taken by the MIDI system after the hook began and before it arrived.
    const Clock::time_point arrived = Clock::now();
    ASSERT_EQ(midi.size(), step.sends) << "step " << static_cast<int>(step.act);
    for (const auto& m : midi) sent.push_back({m, from, arrived});
    if (step.act == Act::Return || step.act == Act::FailingReturn) {
      app->getPictureSaving().waitIdle();
      app->update();
      const std::string want = step.act == Act::Return ? "> IMAGE SAVED" : "> IMAGE NOT SAVED : Not a directory";
      ASSERT_EQ(app->getStatusLine().text(), want);
    }
    if (step.act == Act::FailingReturn) {
      fs::remove(folder.substr(0, folder.size() - 1));
      fs::create_directories(folder);
    }
  }

  std::string folder;
  Clock::time_point takeFrom, takeTo;
  std::vector<Sent> sent;
};

// The file's tick for a moment between `from` and `to`, in a take that began between
// `startFrom` and `startTo`: a range, as each moment is only known to lie within one.
std::pair<long, long> tickRange(Clock::time_point startFrom, Clock::time_point startTo, Clock::time_point from,
                                Clock::time_point to) {
  using ms = std::chrono::milliseconds;
  return {std::chrono::duration_cast<ms>(from - startTo).count() - 1,
          std::chrono::duration_cast<ms>(to - startFrom).count() + 1};
}

TEST_P(Takes, EachFileHoldsWhatTheReceiverGotDuringItsTake) {
  const TakeCase& c = GetParam();
  std::vector<std::string> newFiles;
  // Per expected file: the messages of its take and when its take began and ended.
  struct Take {
    std::vector<Sent> messages;
    Clock::time_point startFrom, startTo, endFrom, endTo;
    std::string file;
  };
  std::vector<Take> takes;
  Take current{{}, takeFrom, takeTo, {}, {}, {}};
  std::set<std::string> seen;
  for (const Step& step : c.steps) {
    const size_t before = sent.size();
    const Clock::time_point from = Clock::now();
    ASSERT_NO_FATAL_FAILURE(run(step));
    const Clock::time_point to = Clock::now();
    current.messages.insert(current.messages.end(), sent.begin() + static_cast<long>(before), sent.end());
    if (step.act == Act::Return) {
      current.endFrom = from;
      current.endTo = to;
      for (const std::string& name : listFolder(folder)) {
        if (seen.insert(name).second && name.size() > 4 && name.substr(name.size() - 4) == ".mid") current.file = name;
      }
      takes.push_back(current);
      current = Take{{}, from, to, {}, {}, {}};
    }
    if (step.act == Act::Backspace) current = Take{{}, from, to, {}, {}, {}};
    // Steps some ticks apart, so that a time written at the wrong step shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ASSERT_EQ(takes.size(), c.files.size());

  for (size_t i = 0; i < takes.size(); ++i) {
    const Take& take = takes[i];
    SCOPED_TRACE("file " + std::to_string(i + 1) + " " + take.file);
    ASSERT_FALSE(take.file.empty()) << "no .mid beside the picture";
    const std::string png = take.file.substr(0, take.file.size() - 4) + ".png";
    EXPECT_TRUE(fs::exists(folder + png)) << "the take has the picture's name";
    const MidiCsvFile file = readMidiFileWithMidicsv(folder + take.file);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.division, 1000);
    ASSERT_GE(file.tracks.size(), 2u);
    EXPECT_EQ(file.tracks[0].otherLines,
              (std::vector<std::string>{"1, 0, Tempo, 1000000", "1, 0, Time_signature, 4, 2, 24, 8"}))
        << "the conductor track: 60 quarters a minute, so a tick is a millisecond";

    // What the file must hold, in order, each with the range its tick must lie in.
    struct Expected {
      std::vector<int> midi;
      std::pair<long, long> ticks;
    };
    std::vector<Expected> expected;
    const auto endTicks = tickRange(take.startFrom, take.startTo, take.endFrom, take.endTo);
    for (const auto& m : c.files[i].opening) expected.push_back({m, {0, 0}});
    for (const Sent& s : take.messages) expected.push_back({s.midi, tickRange(take.startFrom, take.startTo, s.from, s.to)});
    for (const auto& m : c.files[i].closing) expected.push_back({m, endTicks});

    // One track per receiver port, in the order of first use, named as the MIDI system names it.
    std::vector<int> portOrder;
    for (const Expected& e : expected) {
      if (std::find(portOrder.begin(), portOrder.end(), e.midi[0]) == portOrder.end()) portOrder.push_back(e.midi[0]);
    }
    ASSERT_EQ(file.tracks.size(), portOrder.size() + 1);
    for (size_t t = 0; t < portOrder.size(); ++t) {
      const MidiCsvTrack& track = file.tracks[t + 1];
      EXPECT_EQ(track.name, midiReceiver().portName(portOrder[t]));
      EXPECT_EQ(track.port, static_cast<int>(t));
      EXPECT_TRUE(track.otherLines.empty()) << track.otherLines.front();
      EXPECT_GE(track.endTick, static_cast<std::uint32_t>(std::max(0L, endTicks.first)));
      EXPECT_LE(track.endTick, static_cast<std::uint32_t>(endTicks.second));
      size_t next = 0;
      for (const Expected& e : expected) {
        if (e.midi[0] != portOrder[t]) continue;
        ASSERT_LT(next, track.events.size()) << "missing from the file";
        const MidiCsvEvent& got = track.events[next++];
        EXPECT_EQ(got.bytes, std::vector<int>(e.midi.begin() + 1, e.midi.end())) << "event " << next;
        EXPECT_GE(static_cast<long>(got.tick), e.ticks.first) << "event " << next;
        EXPECT_LE(static_cast<long>(got.tick), e.ticks.second) << "event " << next;
      }
      EXPECT_EQ(next, track.events.size()) << "more in the file than was played";
    }
  }
}

constexpr Step press(int x, int y, size_t sends = 3) { return {Act::Press, x, y, sends}; }
constexpr Step drag(int x, int y) { return {Act::Drag, x, y, 2}; }
constexpr Step release(size_t sends = 1) { return {Act::Release, 0, 0, sends}; }
constexpr Step key(Act act, size_t sends = 0) { return {act, 0, 0, sends}; }

INSTANTIATE_TEST_SUITE_P(
    Table, Takes,
    testing::Values(
        TakeCase{"OneStroke", {press(683, 384), drag(700, 284), drag(720, 200), release(), key(Act::Return)}, {{}}},
        TakeCase{"StrokesOnTwoChannels",
                 {press(100, 100), drag(110, 90), release(), key(Act::NextChannel), press(200, 600), drag(210, 650),
                  release(), key(Act::Return)},
                 {{}}},
        TakeCase{"PortChangedMidTakeMakesTwoTracks",
                 {press(100, 100), drag(110, 90), key(Act::NextPort, 1), drag(120, 80), press(300, 300, 3), release(),
                  key(Act::Return)},
                 {{}}},
        TakeCase{"ReturnWhileANoteSounds",
                 {press(683, 384), drag(700, 284), key(Act::Return), drag(710, 300), release(), key(Act::Return)},
                 {{{}, {{1, 0x80, 60, 100}}},
                  {{{1, 0xE0, 0x20, 0x46}, {1, 0xB0, 1, 65}, {1, 0x90, 60, 100}}, {}}}},
        TakeCase{"BackspaceBetweenStrokesLeavesOnlyTheLaterOnes",
                 {press(100, 100), drag(110, 90), release(), key(Act::Backspace), press(600, 600), drag(610, 650),
                  release(), key(Act::Return)},
                 {{}}},
        TakeCase{"AFailedSaveKeepsTheWholeTakeForTheNextOne",
                 {press(100, 100), drag(110, 90), key(Act::FailingReturn), drag(120, 80), release(), press(500, 500),
                  release(), key(Act::Return)},
                 {{}}}),
    [](const testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.name); });

TEST_F(AppTest, ATakeWithNothingPlayedSavesThePictureAlone) {
  const std::string folder = ofToDataPath("");
  fs::remove_all(folder);
  app->keyPressed(OF_KEY_RETURN);
  app->getPictureSaving().waitIdle();
  app->update();
  EXPECT_EQ(app->getStatusLine().text(), "> IMAGE SAVED");
  const std::vector<std::string> files = listFolder(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".png");
  fs::remove_all(folder);
}

}  // namespace
