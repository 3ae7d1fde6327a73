#include "MidiTake.h"

#include <algorithm>
#include <limits>

#include "MidiFileWriter.h"

namespace {

using Clock = MidiTakeRecording::Clock;

constexpr auto kLongestBlock = std::chrono::microseconds(std::numeric_limits<std::uint32_t>::max());

std::uint32_t ticksAfter(Clock::time_point origin, Clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - origin).count();
  return static_cast<std::uint32_t>(std::clamp<long long>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Tracks for the ports in the order the take first uses them.
class TrackSet {
public:
  // `messages` is what the take holds; the first track is made room for all of them, so that
  // a take played on one port never moves its events while they are gathered.
  TrackSet(const std::vector<std::string>& ports, Clock::time_point origin, std::size_t messages)
      : ports_(ports), origin_(origin), messages_(messages) {}

  void add(Clock::time_point when, const MidiPortMessage& message) {
    if (message.port >= trackOfPort_.size()) trackOfPort_.resize(message.port + 1, -1);
    int& track = trackOfPort_[message.port];
    if (track < 0) {
      track = static_cast<int>(tracks_.size());
      const std::string name = message.port < ports_.size() ? ports_[message.port] : std::string();
      tracks_.push_back({name, static_cast<unsigned char>(std::min<std::size_t>(tracks_.size(), 127)), {}});
      if (tracks_.size() == 1) tracks_.back().events.reserve(messages_);
    }
    tracks_[static_cast<std::size_t>(track)].events.push_back({ticksAfter(origin_, when), message.bytes});
  }

  std::vector<MidiFileTrack>& tracks() { return tracks_; }

private:
  const std::vector<std::string>& ports_;
  const Clock::time_point origin_;
  const std::size_t messages_;
  std::vector<int> trackOfPort_;
  std::vector<MidiFileTrack> tracks_;
};

}  // namespace

bool MidiTakeRecording::empty() const {
  return std::all_of(parts.begin(), parts.end(), [](const Part& part) {
    return part.opening.empty() &&
           std::all_of(part.blocks.begin(), part.blocks.end(), [](const Block& block) { return block.messages.empty(); });
  });
}

std::vector<unsigned char> midiFileOf(const MidiTakeRecording& take) {
  if (take.empty()) return {};
  std::size_t messages = 0;
  for (const MidiTakeRecording::Part& part : take.parts) {
    messages += part.opening.size() * 2;
    for (const MidiTakeRecording::Block& block : part.blocks) messages += block.messages.size();
  }
  TrackSet tracks(take.ports, take.parts.front().start, messages);
  MidiVoices voices;
  auto sound = [&](Clock::time_point when, const MidiPortMessage& message) {
    tracks.add(when, message);
    voices.apply(message);
  };
  const MidiTakeRecording::Part* previous = nullptr;
  for (const MidiTakeRecording::Part& part : take.parts) {
    // Directly after its predecessor, a part holds what the file holds at that moment, unless
    // the predecessor was full and stopped recording what changed.
    const bool playsOn = previous && part.sequence == previous->sequence + 1 && voices.resumeMessages() == part.opening;
    if (!playsOn) {
      if (previous) {
        for (const MidiPortMessage& message : voices.releaseMessages()) sound(previous->end, message);
      }
      for (const MidiPortMessage& message : part.opening) sound(part.start, message);
    }
    for (const MidiTakeRecording::Block& block : part.blocks) {
      for (const MidiTakeRecording::Message& message : block.messages) {
        sound(block.origin + std::chrono::microseconds(message.micros), {block.port, message.bytes});
      }
    }
    previous = &part;
  }
  for (const MidiPortMessage& message : voices.releaseMessages()) sound(previous->end, message);
  return writeMidiFile(tracks.tracks(), ticksAfter(take.parts.front().start, previous->end));
}

MidiTake::MidiTake(std::size_t maxBlocks, Clock::time_point start) : maxBlocks_(maxBlocks) { startPart(start); }

void MidiTake::usePort(const std::string& name) {
  const auto it = std::find(ports_.begin(), ports_.end(), name);
  port_ = static_cast<std::uint32_t>(it - ports_.begin());
  if (it == ports_.end()) ports_.push_back(name);
}

bool MidiTake::record(const std::array<unsigned char, 3>& bytes, Clock::time_point when) {
  voices_.apply({port_, bytes});
  std::vector<MidiTakeRecording::Block>& blocks = parts_.back().blocks;
  const bool fits = !blocks.empty() && blocks.back().port == port_ && blocks.back().messages.size() < kBlockMessages &&
                    when >= blocks.back().origin && when - blocks.back().origin < kLongestBlock;
  if (!fits && !startBlock(when)) {
    const bool tell = !toldFull_;
    toldFull_ = true;
    return tell;
  }
  MidiTakeRecording::Block& block = blocks.back();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when - block.origin).count();
  block.messages.push_back({static_cast<std::uint32_t>(micros), bytes});
  return false;
}

bool MidiTake::startBlock(Clock::time_point when) {
  if (full_ || blocks_ >= maxBlocks_) {
    full_ = true;
    return false;
  }
  MidiTakeRecording::Block block{when, port_, {}};
  block.messages.reserve(kBlockMessages);
  parts_.back().blocks.push_back(std::move(block));
  ++blocks_;
  return true;
}

void MidiTake::startPart(Clock::time_point when) {
  parts_.push_back({++sequence_, when, when, voices_.resumeMessages(), {}});
  blocks_ = 0;
  full_ = false;
  toldFull_ = false;
}

MidiTakeRecording MidiTake::finish(Clock::time_point when) {
  parts_.back().end = when;
  MidiTakeRecording take{ports_, std::move(parts_)};
  parts_.clear();
  startPart(when);
  return take;
}

void MidiTake::clear(Clock::time_point when) {
  parts_.clear();
  startPart(when);
}

void MidiTake::restore(MidiTakeRecording earlier) {
  for (MidiTakeRecording::Part& part : earlier.parts) {
    blocks_ += part.blocks.size();
    const auto later = std::upper_bound(parts_.begin(), parts_.end(), part.start,
                                        [](Clock::time_point start, const MidiTakeRecording::Part& p) { return start < p.start; });
    parts_.insert(later, std::move(part));
  }
  // The part being recorded stays last: every restored part began before it.
  for (auto part = parts_.rbegin(); blocks_ > maxBlocks_ && part != parts_.rend(); ++part) {
    while (blocks_ > maxBlocks_ && !part->blocks.empty()) {
      part->blocks.pop_back();
      --blocks_;
      full_ = true;
    }
  }
}
