// Snapshot names come from the local time of the Return key and never replace a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "localTimeZone.h"
#include "ofSnapshotQueue.h"
#include "ofUtils.h"
#include "pixelSources.h"

namespace {

// 1700000000 is 2023-11-14 22:13:20 UTC.
constexpr std::time_t kWhen = 1700000000;
// The expansion of kPictureName at kWhen under the UTC0 zone, as in the first TimestampString
// case; its 23 characters plus ".png" give the 27 checked below.
const std::string kName = "IMG 2023-11-14 22-13-20";

struct TimestampCase {
  const char* zone;
  std::time_t when;
  const char* expected;
};

class TimestampString : public testing::TestWithParam<TimestampCase> {};

// The zone object lives through the call, so the expansion runs under that POSIX zone string.
TEST_P(TimestampString, ExpandsTheLocalTime) {
  const LocalTimeZone zone(GetParam().zone);
  EXPECT_EQ(ofGetTimestampString(kPictureName, GetParam().when), GetParam().expected);
}

// The third case checks that single-digit fields are zero-padded, as in 01-02 and 03-04-05.
INSTANTIATE_TEST_SUITE_P(Zones, TimestampString,
                         testing::Values(TimestampCase{"UTC0", kWhen, "IMG 2023-11-14 22-13-20"},
                                         // POSIX zones count west of Greenwich: UTC-2 is two hours ahead.
                                         TimestampCase{"XXX-2", kWhen, "IMG 2023-11-15 00-13-20"},
                                         TimestampCase{"UTC0", 1704164645, "IMG 2024-01-02 03-04-05"}));

// A 300-character pattern overflows the formatting buffer; the result is an empty string, not a
// truncated one.
TEST(TimestampString, TooLongForItsBufferGivesEmpty) {
  EXPECT_EQ(ofGetTimestampString(std::string(300, 'x'), kWhen), "");
}

class SnapshotNaming : public testing::Test {
protected:
  // Queues count saves of the same pixels into the same folder at the same second, then takes
  // every result in submission order.
  std::vector<ofSnapshotResult> saveAll(int count) {
    for (int i = 0; i < count; ++i) queue_.save(pixels_, folder_.path(), kPictureName, kWhen);
    queue_.waitIdle();
    return queue_.takeFinished();
  }

  // Members are destroyed in reverse order, so queue_ finishes any save in flight before folder_
  // is removed and while zone_ is still in effect.
  LocalTimeZone zone_{"UTC0"};
  const TestCanvas canvas_{64, 48};
  const PixelsAtHand pixels_{canvas_};
  ScratchFolder folder_;
  ofSnapshotQueue queue_;
};

// Four saves at one second: the first gets the plain name and each later one the next free number,
// starting at " 2".
TEST_F(SnapshotNaming, SavesInOneSecondGetNumberedNames) {
  const std::vector<ofSnapshotResult> results = saveAll(4);
  ASSERT_EQ(results.size(), 4u);
  const std::string expected[] = {kName + ".png", kName + " 2.png", kName + " 3.png", kName + " 4.png"};
  for (size_t i = 0; i < results.size(); ++i) {
    ASSERT_TRUE(results[i].saved) << results[i].error;
    EXPECT_EQ(results[i].path, folder_ / expected[i]);
    EXPECT_TRUE(decodePng(results[i].path).ok) << results[i].path;
  }
  EXPECT_EQ(expected[0].size(), 27u);
  EXPECT_THAT(listFolder(folder_.path()), testing::UnorderedElementsAreArray(expected));
}

// With the plain and " 2" names already taken the save moves on to " 3", and both older files keep
// their contents.
TEST_F(SnapshotNaming, ExistingFilesAreNeverReplaced) {
  writeFile(folder_ / (kName + ".png"), "first");
  writeFile(folder_ / (kName + " 2.png"), "second");
  const std::vector<ofSnapshotResult> results = saveAll(1);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].saved) << results[0].error;
  EXPECT_EQ(results[0].path, folder_ / (kName + " 3.png"));
  EXPECT_EQ(readFile(folder_ / (kName + ".png")), "first");
  EXPECT_EQ(readFile(folder_ / (kName + " 2.png")), "second");
}

// Three missing levels are created; the folder ends in a slash, and the result's path is that
// folder text followed directly by the name.
TEST_F(SnapshotNaming, MissingFoldersAreCreated) {
  const std::string nested = folder_ / "a/b/data/";
  queue_.save(pixels_, nested, kPictureName, kWhen);
  queue_.waitIdle();
  const std::vector<ofSnapshotResult> results = queue_.takeFinished();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].saved) << results[0].error;
  EXPECT_EQ(results[0].path, nested + kName + ".png");
  EXPECT_EQ(listFolder(nested), std::vector<std::string>{kName + ".png"});
}

// A picture with its companion file: one free name for both, or the next number for both.
struct CompanionCase {
  const char* name;
  std::vector<std::string> existing;
  // An empty string means the maker returns a companion with no bytes, which must produce no file.
  std::string companion;  // the companion's bytes; none, no companion
  // saved[0] is the picture's expected name and saved[1], when present, the companion's.
  std::vector<std::string> saved;
};

class CompanionNaming : public SnapshotNaming, public testing::WithParamInterface<CompanionCase> {};

// The number is chosen so the picture and companion names are both free; a taken name of either
// kind moves both to the next number.
TEST_P(CompanionNaming, BothFilesShareTheFirstNameFreeForBoth) {
  const CompanionCase& c = GetParam();
  for (const std::string& name : c.existing) writeFile(folder_ / name, "older");
  queue_.save(pixels_, folder_.path(), kPictureName, kWhen, [&c] { return WrittenCompanion::holding(c.companion); });
  queue_.waitIdle();
  const std::vector<ofSnapshotResult> results = queue_.takeFinished();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].saved) << results[0].error;
  EXPECT_EQ(results[0].path, folder_ / c.saved[0]);
  std::vector<std::string> all = c.existing;
  all.insert(all.end(), c.saved.begin(), c.saved.end());
  EXPECT_THAT(listFolder(folder_.path()), testing::UnorderedElementsAreArray(all));
  for (const std::string& name : c.existing) EXPECT_EQ(readFile(folder_ / name), "older") << name;
  EXPECT_TRUE(decodePng(folder_ / c.saved[0]).ok);
  if (c.saved.size() > 1) {
    EXPECT_EQ(readFile(folder_ / c.saved[1]), c.companion);
  }
}

// In BothTakenTwice the plain number fails on both names and " 2" fails on ".mid" alone although "
// 2.png" is free, so 3 is the first number free for both; the last case shows an existing ".mid"
// does not move a picture that writes no companion.
INSTANTIATE_TEST_SUITE_P(
    Table, CompanionNaming,
    testing::Values(CompanionCase{"BothFree", {}, "MThd", {kName + ".png", kName + ".mid"}},
                    CompanionCase{"PictureNameTaken", {kName + ".png"}, "MThd", {kName + " 2.png", kName + " 2.mid"}},
                    CompanionCase{"CompanionNameTaken", {kName + ".mid"}, "MThd", {kName + " 2.png", kName + " 2.mid"}},
                    CompanionCase{"BothTakenTwice",
                                  {kName + ".png", kName + ".mid", kName + " 2.mid"},
                                  "MThd",
                                  {kName + " 3.png", kName + " 3.mid"}},
                    CompanionCase{"NoCompanionBytesNoCompanionFile", {kName + ".mid"}, "", {kName + ".png"}}),
    [](const testing::TestParamInfo<CompanionCase>& info) { return std::string(info.param.name); });

}  // namespace
