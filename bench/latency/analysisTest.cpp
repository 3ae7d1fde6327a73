// The benchmark's own arithmetic: which received bend belongs to which move, the longest
// silence, the percentiles, the stamp file the program hands over, and the rigs' command line.
// A mistake here would not fail anything; it would print wrong figures, or measure with a
// setting other than the one asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "arrivals.h"
#include "percentiles.h"
#include "rigOptions.h"
#include "stampLog.h"

namespace {

// The span is inclusive, 100 to 200, and each value keeps its first time inside it, so a later
// duplicate or an out-of-span time must leave a move's arrival unchanged or kNever.
TEST(Arrivals, EachMoveGetsTheFirstMatchingValueInsideItsStroke) {
  Stroke stroke;
  stroke.begin = 100;
  stroke.end = 200;
  stroke.moves = {{8200, 110, 109}, {8208, 120, 119}, {8216, 130, 129}};
  // 8216 at 99 belongs to the stroke before; 8200 at 250 to the one after.
  const std::vector<TimedBend> hooked = {{8216, 99}, {8200, 111}, {8208, 121}, {8208, 125}};
  // 155 repeats 8200 after 150 and must not replace it; 250 and 260 lie past the end at 200.
  const std::vector<TimedBend> received = {{8200, 150}, {8200, 155}, {8216, 160}, {8200, 250}, {8208, 260}};

  const std::vector<Arrival> arrivals = arrivalsOf(stroke, hooked, received);

  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(arrivals[0].hook, 111);
  EXPECT_EQ(arrivals[0].receiver, 150);
  // 8208 hooks first at 121, not 125, but its only receipt, 260, is out of the span.
  EXPECT_EQ(arrivals[1].hook, 121);
  EXPECT_EQ(arrivals[1].receiver, kNever);
  // 8216's only hook stamp, 99, comes before the press at 100.
  EXPECT_EQ(arrivals[2].hook, kNever);
  EXPECT_EQ(arrivals[2].receiver, 160);
}

// One span and its ordered times, with the longest gap expected; name becomes the test's suffix.
struct GapCase {
  const char* name;
  std::vector<int64_t> times;
  int64_t from, to, longest;
};

class LongestGap : public ::testing::TestWithParam<GapCase> {};

TEST_P(LongestGap, CountsOnlyTimesInsideTheSpan) {
  const GapCase& c = GetParam();
  EXPECT_EQ(longestGap(c.times, c.from, c.to), c.longest);
}

// Inside keeps 5, 7 and 20 of the span 1 to 50, gaps 2 and 13; SpanEndsIncluded keeps times equal
// to from and to; one time in the span, or none, gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, LongestGap,
                         ::testing::Values(GapCase{"Inside", {0, 5, 7, 20, 100}, 1, 50, 13},
                                           GapCase{"SpanEndsIncluded", {5, 7, 20}, 5, 20, 13},
                                           GapCase{"OneTimeIsNoGap", {0, 30, 100}, 10, 50, 0},
                                           GapCase{"NoTimes", {}, 0, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The expectations follow nearest rank, the value at rank ceil(p times n) of the sorted sample:
// with n = 100 the p90 is the 90th smallest, 90.
TEST(Distribution, NearestRank) {
  std::vector<double> hundred;
  // Filled from 100 down to 1, so the figures can only come out right if the values are sorted
  // first.
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  const Distribution d = distributionOf(hundred);
  EXPECT_EQ(d.count, 100u);
  EXPECT_EQ(d.min, 1);
  EXPECT_EQ(d.p50, 50);
  EXPECT_EQ(d.p90, 90);
  EXPECT_EQ(d.p95, 95);
  EXPECT_EQ(d.p99, 99);
  EXPECT_EQ(d.max, 100);
  // The median of an even count is the lower middle one, as the scripts' median takes it.
  EXPECT_EQ(distributionOf({4, 1, 3, 2}).p50, 2);

  // One value is every percentile; an empty sample reports a count of 0.
  const Distribution one = distributionOf({7});
  EXPECT_EQ(one.p50, 7);
  EXPECT_EQ(one.p99, 7);
  EXPECT_EQ(distributionOf({}).count, 0u);
}

class StampFile : public ::testing::Test {
protected:
  void SetUp() override {
    // mkstemp rewrites the X's of this array in place, so it must be writable; the descriptor is
    // closed at once because the tests reopen the file by name.
    char pattern[] = "/tmp/mc-stamps-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = pattern;
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::string path_;
};

TEST_F(StampFile, ReadsBackWhatFitAndCountsWhatDidNot) {
  // The expectations read as room for two drags and one frame: the third drag and the second frame
  // don't fit and are counted as dropped, 2 in all.
  StampLog log(2, 1);
  log.drag(8200);
  log.frame();
  log.drag(8208);
  log.drag(8216);
  log.frame();
  std::string error;
  ASSERT_TRUE(log.write(path_, error)) << error;

  Stamps stamps;
  ASSERT_TRUE(readStamps(path_, stamps, error)) << error;
  ASSERT_EQ(stamps.drags.size(), 2u);
  EXPECT_EQ(stamps.drags[0].bend, 8200);
  EXPECT_EQ(stamps.drags[1].bend, 8208);
  // Stamps keep call order on one clock, drag then frame then drag; compared with <= since two
  // stamps may share a tick.
  EXPECT_LE(stamps.drags[0].at, stamps.frames.at(0));
  EXPECT_LE(stamps.frames.at(0), stamps.drags[1].at);
  EXPECT_EQ(stamps.frames.size(), 1u);
  EXPECT_EQ(stamps.dropped, 2u);
}

TEST_F(StampFile, NamesTheLineThatIsNoStamp) {
  std::FILE* file = std::fopen(path_.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("drag 8200 5\nframe x\n", file);
  std::fclose(file);
  Stamps stamps;
  std::string error;
  EXPECT_FALSE(readStamps(path_, stamps, error));
  EXPECT_EQ(error, path_ + ":2: not a stamp");
}

// A rig's command line, as its main would read it.
struct CommandLine {
  const char* name;
  std::vector<std::string> words;
  const char* problem;  // what bad use says; "" for none
};

// read never returns: it exits 0 with the parsed values on standard error, or RigOptions is
// expected to exit 2 with the problem and the usage, which EXPECT_EXIT checks.
class RigCommandLine : public ::testing::TestWithParam<CommandLine> {
protected:
  // Reads `rounds` and `seconds` from the words, as a rig with those options does.
  static void read(const std::vector<std::string>& words) {
    // argv points into storage's strings, so storage must outlive options; the first word stands
    // for the program's name.
    std::vector<std::string> storage = {"bench_test"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : storage) argv.push_back(word.data());
    const RigOptions options(static_cast<int>(argv.size()), argv.data(), "bench_test", "bench_test --scratch DIR",
                             {"--scratch", "--rounds", "--seconds"});
    options.required("--scratch");
    const int rounds = options.count("--rounds", 1, 1);
    const double seconds = options.positive("--seconds", 10);
    std::fprintf(stderr, "rounds %d seconds %g\n", rounds, seconds);
    std::exit(0);
  }
};

TEST_P(RigCommandLine, TakesWhatItKnowsAndRefusesTheRest) {
  const CommandLine& c = GetParam();
  // An empty problem marks a command line that must be accepted.
  if (*c.problem == '\0') {
    EXPECT_EXIT(read(c.words), ::testing::ExitedWithCode(0), "rounds 3 seconds 2.5");
  } else {
    EXPECT_EXIT(read(c.words), ::testing::ExitedWithCode(2),
                std::string("bench_test: ") + c.problem + "\nusage: bench_test --scratch DIR");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RigCommandLine,
    ::testing::Values(
        CommandLine{"Given", {"--scratch", "/tmp", "--rounds", "3", "--seconds", "2.5"}, ""},
        CommandLine{"UnknownName", {"--scratch", "/tmp", "--round", "3"}, "unknown option --round"},
        CommandLine{"NameWithoutValue", {"--scratch", "/tmp", "--rounds"}, "--rounds needs a value"},
        CommandLine{"RequiredMissing", {"--rounds", "3"}, "--scratch is needed"},
        CommandLine{"CountBelowLeast", {"--scratch", "/tmp", "--rounds", "0"},
                    "--rounds takes a whole number from 1 to 100000, not 0"},
        CommandLine{"CountNotANumber", {"--scratch", "/tmp", "--rounds", "3x"},
                    "--rounds takes a whole number from 1 to 100000, not 3x"},
        CommandLine{"NotPositive", {"--scratch", "/tmp", "--seconds", "-1"}, "--seconds takes a number above 0, not -1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
