// Which waiting messages a newer one replaces, as sequences queued behind a slow output and
// what leaves once it takes them again.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "MidiCoalescing.h"

namespace {

// An entry of the lane: a message, or a port change (nullopt).
using Entry = std::optional<MidiBytes>;

// A port change is an empty entry: queued appends it without offering it to putInPlace, and the
// table expects no message behind it to be replaced by one after it.
const Entry kPortChange = std::nullopt;

Entry bend(int channel, int value) { return midiPitchBend(channel, value); }
Entry cc(int channel, int controller, int value) { return midiControlChange(channel, controller, value); }
// Notes take a fixed velocity of 100, so the expected lists can repeat a note with the same bytes.
Entry noteOn(int channel, int pitch) { return midiNoteOn(channel, pitch, 100); }
Entry noteOff(int channel, int pitch) { return midiNoteOff(channel, pitch, 100); }

// Queues `sent` as the sender does while nothing leaves, from the `coalescingFrom`th message on
// (the output found behind then), and gives what then leaves.
std::vector<Entry> queued(const std::vector<Entry>& sent, std::size_t coalescingFrom = 0) {
  // A fresh lane for each call keeps every case apart from the others.
  std::deque<Entry> lane;
  std::size_t n = 0;
  for (const Entry& entry : sent) {
    // n++ runs first on every entry, so the first coalescingFrom entries and every port change go
    // straight to the back; any later message is offered to putInPlace, with an accessor that
    // turns an entry into its message or null for a port change, and is appended only when
    // putInPlace returns false. With coalescingFrom 5 only bend(1, 300) is offered, and the table
    // expects it in bend(1, 100)'s place with bend(1, 200) gone.
    if (n++ < coalescingFrom || !entry || !putInPlace(lane, *entry, [](Entry& e) { return e ? &*e : nullptr; })) lane.push_back(entry);
  }
  return {lane.begin(), lane.end()};
}

// Each case lists what is sent and the exact lane expected after queuing it.
struct CoalescingCase {
  const char* name;
  std::vector<Entry> sent;
  std::vector<Entry> leaves;
  // Zero offers every message to putInPlace from the first one on.
  std::size_t coalescingFrom = 0;
};

class MidiCoalescingTest : public testing::TestWithParam<CoalescingCase> {};

// The whole lane is compared, so order counts as much as which messages survive.
TEST_P(MidiCoalescingTest, WhatLeaves) {
  EXPECT_EQ(queued(GetParam().sent, GetParam().coalescingFrom), GetParam().leaves);
}

// Each case's name becomes its test name. In the drag case five messages leave two: the first bend
// and the first modulation keep their places and carry the newest values, 300 and 20.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiCoalescingTest,
    testing::Values(
        CoalescingCase{"ANewerBendReplacesTheWaitingOne", {bend(1, 100), bend(1, 200), bend(1, 300)}, {bend(1, 300)}},
        CoalescingCase{"ADragKeepsOneBendAndOneModulationInTheirOrder",
                       {bend(1, 100), cc(1, 1, 10), bend(1, 200), cc(1, 1, 20), bend(1, 300)},
                       {bend(1, 300), cc(1, 1, 20)}},
        CoalescingCase{"AModulationTakesTheWaitingOnesPlaceAheadOfALaterBend",
                       {cc(1, 1, 10), bend(1, 200), cc(1, 1, 20)},
                       {cc(1, 1, 20), bend(1, 200)}},
        CoalescingCase{"OtherControllersAreKeptApart",
                       {cc(1, 1, 10), cc(1, 7, 90), cc(1, 1, 20), cc(1, 7, 80)},
                       {cc(1, 1, 20), cc(1, 7, 80)}},
        CoalescingCase{"OtherChannelsAreKeptApart",
                       {bend(1, 100), bend(2, 500), bend(1, 200), bend(2, 600)},
                       {bend(1, 200), bend(2, 600)}},
        CoalescingCase{"APressKeepsItsCentreAndModulationAheadOfItsNoteOn",
                       {bend(1, 300), cc(1, 1, 20), bend(1, 8192), cc(1, 1, 64), noteOn(1, 60), bend(1, 9000),
                        cc(1, 1, 70), bend(1, 9100)},
                       {bend(1, 8192), cc(1, 1, 64), noteOn(1, 60), bend(1, 9100), cc(1, 1, 70)}},
        CoalescingCase{"AReleaseFollowsTheLastBendAndNothingCrossesIt",
                       {noteOn(1, 60), bend(1, 9000), bend(1, 9100), noteOff(1, 60), bend(1, 8192)},
                       {noteOn(1, 60), bend(1, 9100), noteOff(1, 60), bend(1, 8192)}},
        CoalescingCase{"ANoteOfAnotherChannelIsCrossed",
                       {bend(1, 100), noteOn(2, 60), bend(1, 200)},
                       {bend(1, 200), noteOn(2, 60)}},
        CoalescingCase{"NotesAreNeverReplaced",
                       {noteOn(1, 60), noteOff(1, 60), noteOn(1, 60), noteOff(1, 60)},
                       {noteOn(1, 60), noteOff(1, 60), noteOn(1, 60), noteOff(1, 60)}},
        CoalescingCase{"NothingIsReplacedAcrossAPortChange",
                       {bend(1, 100), cc(1, 1, 10), kPortChange, bend(1, 200), cc(1, 1, 20)},
                       {bend(1, 100), cc(1, 1, 10), kPortChange, bend(1, 200), cc(1, 1, 20)}},
        CoalescingCase{"AHistoryQueuedBeforeTheOutputFellBehindGoesAtOnce",
                       {noteOn(1, 60), bend(1, 100), cc(1, 1, 10), bend(1, 200), cc(1, 1, 20), bend(1, 300)},
                       {noteOn(1, 60), bend(1, 300), cc(1, 1, 10), cc(1, 1, 20)},
                       5},
        CoalescingCase{"AHistoryBeforeANoteStays",
                       {bend(1, 100), bend(1, 200), noteOn(1, 60), bend(1, 300), bend(1, 400)},
                       {bend(1, 100), bend(1, 200), noteOn(1, 60), bend(1, 400)},
                       4},
        CoalescingCase{"OtherKindsAreNeverReplaced",
                       {MidiBytes{0xA0, 60, 10}, MidiBytes{0xA0, 60, 20}, MidiBytes{0xC0, 5, 0}, MidiBytes{0xC0, 6, 0}},
                       {MidiBytes{0xA0, 60, 10}, MidiBytes{0xA0, 60, 20}, MidiBytes{0xC0, 5, 0}, MidiBytes{0xC0, 6, 0}}}),
    [](const testing::TestParamInfo<CoalescingCase>& info) { return std::string(info.param.name); });

}  // namespace
