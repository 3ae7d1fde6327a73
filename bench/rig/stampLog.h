#pragma once
// The times at which the program under test reached its hooks: each drag with the pitch bend it
// sends, and each draw. Taking a stamp is a clock read and a store into memory reserved and
// touched up front, so stamping does not disturb what it measures; the file is written once, at
// the end. All stamps come from the one thread that runs the hooks.
//
// The file, one stamp a line, times in CLOCK_MONOTONIC nanoseconds:
//   drag BEND TIME
//   frame TIME
//   dropped COUNT        (stamps that found the memory full; absent when none)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A pitch-bend value and when it was seen (at a hook, or at the receiver).
struct TimedBend {
  int bend;
  int64_t at;
};

struct Stamps {
  std::vector<TimedBend> drags;
  std::vector<int64_t> frames;
  std::size_t dropped = 0;
};

class StampLog {
public:
  StampLog(std::size_t dragCapacity, std::size_t frameCapacity);

  void drag(int bend);
  void frame();
  // False, with the reason in `error`, when the file cannot be written.
  bool write(const std::string& path, std::string& error) const;

private:
  std::vector<TimedBend> drags_;
  std::vector<int64_t> frames_;
  std::size_t dragCount_ = 0;
  std::size_t frameCount_ = 0;
  std::size_t dropped_ = 0;
};

// False, with the reason in `error`, when the file is missing or malformed.
bool readStamps(const std::string& path, Stamps& stamps, std::string& error);

// The rig names a stamping program's file in its environment, not on its command line: the
// program as it ships refuses operands it does not know, and measures the same without stamps.
constexpr const char* kStampFileVariable = "MIDICANVAS_BENCH_STAMPS";
// The file the rig asked for; "" when none.
std::string stampFileFromEnvironment();
