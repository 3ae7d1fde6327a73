// What sounds after a sequence of messages, and the note-offs that end it: the record the
// performance, the sender and the take each keep of the notes they have to end.
#include <gtest/gtest.h>

#include <vector>

#include "MidiSoundingNotes.h"

namespace {

// Each played entry pairs a port number with three bytes.
struct SoundingCase {
  const char* name;
  std::vector<MidiPortMessage> played;
  std::vector<MidiPortMessage> noteOffs;  // with the note-ons' velocities
};

class MidiSoundingNotesTest : public testing::TestWithParam<SoundingCase> {};

TEST_P(MidiSoundingNotesTest, NoteOffsEndWhatSounds) {
  MidiSoundingNotes notes;
  // Every message is fed in order before the note-offs are read, so a later message can end a note
  // an earlier one started.
  for (const MidiPortMessage& message : GetParam().played) notes.follow(message);
  EXPECT_EQ(notes.noteOffs(), GetParam().noteOffs);
  // empty() has to agree with whether any note-off is owed.
  EXPECT_EQ(notes.empty(), GetParam().noteOffs.empty());
}

// Note-offs come sorted by port, then channel, then pitch, and keep the note-on's channel nibble:
// 0x95 pitch 72 on port 0 becomes 0x85 and follows channel 0's pitches 20 and 80, while port 1's
// note comes last.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiSoundingNotesTest,
    testing::Values(
        SoundingCase{"ANoteOffEndsItsNote", {{0, {0x90, 60, 100}}, {0, {0x80, 60, 64}}}, {}},
        SoundingCase{"ANoteOnOfVelocityZeroEndsItsNote", {{0, {0x90, 60, 100}}, {0, {0x90, 60, 0}}}, {}},
        SoundingCase{"ANoteOffOfAnotherChannelOrPortEndsNothing",
                     {{0, {0x90, 60, 100}}, {0, {0x81, 60, 100}}, {1, {0x80, 60, 100}}},
                     {{0, {0x80, 60, 100}}}},
        SoundingCase{"ByPortThenChannelThenPitch",
                     {{1, {0x90, 40, 1}}, {0, {0x95, 72, 2}}, {0, {0x90, 80, 3}}, {0, {0x90, 20, 4}}},
                     {{0, {0x80, 20, 4}}, {0, {0x80, 80, 3}}, {0, {0x85, 72, 2}}, {1, {0x80, 40, 1}}}},
        SoundingCase{"ANoteStruckAgainNeedsOneNoteOffWithTheLatestVelocity",
                     {{0, {0x90, 60, 100}}, {0, {0x90, 60, 30}}},
                     {{0, {0x80, 60, 30}}}},
        SoundingCase{"BendsAndControllersChangeNothing",
                     {{0, {0x90, 60, 100}}, {0, {0xE0, 0, 0x40}}, {0, {0xB0, 60, 0}}},
                     {{0, {0x80, 60, 100}}}},
        SoundingCase{"APitchPast127IsNoNote", {{0, {0x90, 200, 100}}}, {}}),
    [](const testing::TestParamInfo<SoundingCase>& info) { return info.param.name; });

TEST(MidiSoundingNotes, EndsWithTheVelocityGivenAndSaysWhatSounds) {
  MidiSoundingNotes notes;
  notes.follow({3, {0x9F, 127, 90}});
  // sounds matches port, channel and pitch only; the velocity 0 in the query plays no part.
  EXPECT_TRUE(notes.sounds({3, {0x8F, 127, 0}}));
  EXPECT_FALSE(notes.sounds({2, {0x8F, 127, 0}}));
  EXPECT_FALSE(notes.sounds({3, {0x8E, 127, 0}}));
  // The argument replaces the stored velocity 90 in the note-off.
  EXPECT_EQ(notes.noteOffs(0x40), (std::vector<MidiPortMessage>{{3, {0x8F, 127, 0x40}}}));
  // noteOns filters by port and by the status byte's low nibble: 15 matches 0x9F, 14 does not.
  EXPECT_EQ(notes.noteOns(3, 15), (std::vector<MidiPortMessage>{{3, {0x9F, 127, 90}}}));
  EXPECT_TRUE(notes.noteOns(3, 14).empty());
  notes.clear();
  EXPECT_TRUE(notes.noteOffs().empty());
}

}  // namespace
