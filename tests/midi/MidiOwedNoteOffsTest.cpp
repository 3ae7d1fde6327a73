// The note-offs the sender owes the port: oldest first, one for each note, and settled by any
// note-off of that note that goes out.
#include <gtest/gtest.h>

#include "MidiOwedNoteOffs.h"

namespace {

TEST(MidiOwedNoteOffs, OneForEachNoteOldestFirstUntilANoteOffOfItGoesOut) {
  MidiOwedNoteOffs owed;
  owed.owe({0x80, 60, 100});
  owed.owe({0x81, 60, 100});  // the same pitch on another channel is another note
  owed.owe({0x80, 60, 0x40});  // owed already
  owed.owe({0x80, 62, 100});
  EXPECT_EQ(owed.oldest(), (MidiBytes{0x80, 60, 100}));
  owed.paid({0x90, 60, 0});  // a note-on of velocity 0 ends the note as well
  EXPECT_EQ(owed.oldest(), (MidiBytes{0x81, 60, 100}));
  owed.paid({0x81, 60, 100});
  EXPECT_EQ(owed.oldest(), (MidiBytes{0x80, 62, 100}));
  owed.paid({0x80, 62, 1});
  EXPECT_TRUE(owed.empty());
}

}  // namespace
