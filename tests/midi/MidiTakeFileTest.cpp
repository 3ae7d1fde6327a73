// The take as a Standard MIDI File, read back with midicsv: exact times far into a long take,
// and the bound that keeps the start of a take, says so once and never leaves a note hanging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "MidiCsv.h"
#include "MidiTakeRecorder.h"
#include "MidiTakeFile.h"

namespace {

using Clock = MidiTakeRecorder::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

MidiCsvFile readBack(const MidiTake& recording) {
  const std::vector<unsigned char> bytes = midiFileOf(recording);
  char path[] = "/tmp/mc-take-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  MidiCsvFile file = readMidiFileWithMidicsv(path);
  std::remove(path);
  return file;
}

void expectEvents(const MidiCsvTrack& track, const std::vector<MidiCsvEvent>& expected) {
  ASSERT_EQ(track.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(track.events[i].tick, expected[i].tick) << i;
    EXPECT_EQ(track.events[i].bytes, expected[i].bytes) << i;
  }
}

TEST(MidiTakeFile, TimesStayExactToTheMillisecondHoursIntoATake) {
  const Clock::time_point start = Clock::now();
  MidiTakeRecorder take(MidiTakeRecorder::kDefaultBlocks, start);
  take.usePort("synth:in");
  const std::vector<std::pair<Clock::duration, std::array<unsigned char, 3>>> played{
      {microseconds(999), {0xB0, 1, 5}},             // tick 0
      {microseconds(1000), {0x90, 60, 100}},         // tick 1
      {milliseconds(4'300'000), {0xE0, 0, 0x40}},    // past what 32 bits of microseconds count
      {milliseconds(7'200'000), {0x80, 60, 100}},    // two hours in
  };
  for (const auto& [after, bytes] : played) EXPECT_FALSE(take.record(bytes, start + after));
  const MidiCsvFile file = readBack(take.finish(start + milliseconds(7'200'500)));
  ASSERT_TRUE(file.ok) << file.error;
  ASSERT_EQ(file.tracks.size(), 2u);
  EXPECT_EQ(file.tracks[1].name, "synth:in");
  const std::vector<MidiCsvEvent> expected{
      {0, {0xB0, 1, 5}}, {1, {0x90, 60, 100}}, {4'300'000, {0xE0, 0, 0x40}}, {7'200'000, {0x80, 60, 100}}};
  expectEvents(file.tracks[1], expected);
  EXPECT_EQ(file.tracks[1].endTick, 7'200'500u);
  EXPECT_EQ(file.tracks[0].endTick, 7'200'500u);
}

TEST(MidiTakeFile, AFullTakeKeepsItsStartSaysSoOnceAndEndsItsHeldNote) {
  const Clock::time_point start = Clock::now();
  MidiTakeRecorder take(1, start);
  take.usePort("synth:in");
  EXPECT_FALSE(take.record({0x90, 60, 100}, start));
  // The one block fills up; the first message it refuses tells, and only that one.
  size_t recorded = 1;
  while (!take.record({0xE0, static_cast<unsigned char>(recorded & 0x7F), 0x40}, start + milliseconds(1))) {
    ASSERT_LT(++recorded, MidiTakeRecorder::kBlockBytes) << "a block holds a bounded number of messages";
  }
  EXPECT_GT(recorded, 1000u);
  EXPECT_FALSE(take.record({0xE0, 0x7F, 0x40}, start + milliseconds(2)));
  EXPECT_FALSE(take.record({0xB0, 1, 2}, start + milliseconds(3)));
  EXPECT_FALSE(take.record({0x80, 60, 100}, start + milliseconds(4)));
  EXPECT_FALSE(take.record({0x90, 62, 90}, start + milliseconds(5)));

  const MidiCsvFile file = readBack(take.finish(start + milliseconds(10)));
  ASSERT_TRUE(file.ok) << file.error;
  ASSERT_EQ(file.tracks.size(), 2u);
  const std::vector<MidiCsvEvent>& events = file.tracks[1].events;
  ASSERT_EQ(events.size(), recorded + 1);
  EXPECT_EQ(events.front().bytes, (std::vector<int>{0x90, 60, 100}));
  EXPECT_EQ(events.back().bytes, (std::vector<int>{0x80, 60, 100})) << "the held note ends with the take";
  EXPECT_EQ(events.back().tick, 10u);

  // The next take records again, and opens with the note held now (62, not the refused 60's end).
  EXPECT_FALSE(take.record({0x80, 62, 100}, start + milliseconds(20)));
  const MidiCsvFile next = readBack(take.finish(start + milliseconds(30)));
  ASSERT_TRUE(next.ok) << next.error;
  ASSERT_EQ(next.tracks.size(), 2u);
  ASSERT_EQ(next.tracks[1].events.size(), 4u);
  EXPECT_EQ(next.tracks[1].events[0].bytes, (std::vector<int>{0xE0, 0x7F, 0x40}));
  EXPECT_EQ(next.tracks[1].events[1].bytes, (std::vector<int>{0xB0, 1, 2}));
  EXPECT_EQ(next.tracks[1].events[2].bytes, (std::vector<int>{0x90, 62, 90}));
  EXPECT_EQ(next.tracks[1].events[3].tick, 10u);
}

TEST(MidiTakeFile, AnUnsavedTakePutBackPastTheBoundLosesTheLatestMessagesAndLeavesNoNoteHanging) {
  const Clock::time_point start = Clock::now();
  MidiTakeRecorder take(1, start);
  take.usePort("synth:in");
  EXPECT_FALSE(take.record({0x90, 60, 100}, start + milliseconds(1)));
  MidiTake unsaved = take.finish(start + milliseconds(10));
  // Played while the save was in flight: 60 ends and 64 starts.
  EXPECT_FALSE(take.record({0x80, 60, 100}, start + milliseconds(12)));
  EXPECT_FALSE(take.record({0x90, 64, 100}, start + milliseconds(14)));
  // Both no longer fit in one block: the later messages go, and with them 64's note-on.
  take.restore(std::move(unsaved));

  const MidiCsvFile file = readBack(take.finish(start + milliseconds(20)));
  ASSERT_TRUE(file.ok) << file.error;
  ASSERT_EQ(file.tracks.size(), 2u);
  expectEvents(file.tracks[1], {{1, {0x90, 60, 100}}, {20, {0x80, 60, 100}}});
}

}  // namespace
