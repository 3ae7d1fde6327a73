#include "MidiTake.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "MidiFileWriter.h"

namespace {

using Clock = MidiTakeRecording::Clock;

constexpr auto kLongestBlock = std::chrono::microseconds(std::numeric_limits<std::uint32_t>::max());

std::uint32_t ticksAfter(Clock::time_point origin, Clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - origin).count();
  return static_cast<std::uint32_t>(std::clamp<long long>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

// What happens where one part of a take meets the one before, found by following every note
// through the take: either the part plays on, or the notes held at the end of the part before
// end there and the part starts with its own opening.
struct Join {
  bool playsOn = false;
  std::vector<MidiPortMessage> releases;  // at the end of the part before
};

struct TakeLayout {
  std::vector<Join> joins;                 // one a part
  std::vector<MidiPortMessage> releases;   // at the take's end
  std::vector<std::uint32_t> trackPorts;   // the ports in the order the take first sounds them
};

class PortOrder {
public:
  explicit PortOrder(std::vector<std::uint32_t>& ports) : ports_(ports) {}
  void note(std::uint32_t port) {
    if (port >= seen_.size()) seen_.resize(port + 1, false);
    if (seen_[port]) return;
    seen_[port] = true;
    ports_.push_back(port);
  }

private:
  std::vector<std::uint32_t>& ports_;
  std::vector<bool> seen_;
};

// Gathers a track's events into runs for the writer.
class EventRuns {
public:
  explicit EventRuns(const MidiFileEventRun& run) : run_(run) {}
  void add(const MidiFileEvent& event) {
    if (count_ == events_.size()) flush();
    events_[count_++] = event;
  }
  void flush() {
    if (count_ > 0) run_(events_.data(), count_);
    count_ = 0;
  }

private:
  const MidiFileEventRun& run_;
  std::array<MidiFileEvent, 512> events_;
  std::size_t count_ = 0;
};

TakeLayout layOut(const MidiTakeRecording& take) {
  TakeLayout layout;
  PortOrder order(layout.trackPorts);
  MidiVoices voices;
  auto follow = [&](const MidiPortMessage& message) {
    voices.apply(message);
    order.note(message.port);
  };
  const MidiTakeRecording::Part* previous = nullptr;
  for (const MidiTakeRecording::Part& part : take.parts) {
    // Directly after its predecessor, a part holds what the file holds at that moment, unless
    // the predecessor was full and stopped recording what changed.
    Join join;
    join.playsOn = previous && part.sequence == previous->sequence + 1 && voices.resumeMessages() == part.opening;
    if (!join.playsOn) {
      if (previous) join.releases = voices.releaseMessages();
      for (const MidiPortMessage& message : join.releases) follow(message);
      for (const MidiPortMessage& message : part.opening) follow(message);
    }
    for (const MidiTakeRecording::Block& block : part.blocks) {
      if (!block.messages.empty()) order.note(block.port);
      for (const MidiTakeRecording::Message& message : block.messages) voices.apply({block.port, message.bytes});
    }
    layout.joins.push_back(std::move(join));
    previous = &part;
  }
  // Every note held at the end was sounded on its port already, so the order is complete.
  layout.releases = voices.releaseMessages();
  return layout;
}

// Every message of the file in time order, with its time: sound(Clock::time_point, const MidiPortMessage&).
template <typename Sound>
void replay(const MidiTakeRecording& take, const TakeLayout& layout, Sound&& sound) {
  for (std::size_t i = 0; i < take.parts.size(); ++i) {
    const MidiTakeRecording::Part& part = take.parts[i];
    const Join& join = layout.joins[i];
    if (!join.playsOn) {
      for (const MidiPortMessage& message : join.releases) sound(take.parts[i - 1].end, message);
      for (const MidiPortMessage& message : part.opening) sound(part.start, message);
    }
    for (const MidiTakeRecording::Block& block : part.blocks) {
      for (const MidiTakeRecording::Message& message : block.messages) {
        sound(block.origin + std::chrono::microseconds(message.micros), {block.port, message.bytes});
      }
    }
  }
  for (const MidiPortMessage& message : layout.releases) sound(take.parts.back().end, message);
}

}  // namespace

bool MidiTakeRecording::empty() const {
  return std::all_of(parts.begin(), parts.end(), [](const Part& part) {
    return part.opening.empty() &&
           std::all_of(part.blocks.begin(), part.blocks.end(), [](const Block& block) { return block.messages.empty(); });
  });
}

void writeMidiFileOf(const MidiTakeRecording& take, ofByteSink& out) {
  if (take.empty()) return;
  const TakeLayout layout = layOut(take);
  const Clock::time_point origin = take.parts.front().start;
  std::vector<MidiFileTrack> tracks;
  for (const std::uint32_t port : layout.trackPorts) {
    const std::string name = port < take.ports.size() ? take.ports[port] : std::string();
    const auto number = static_cast<unsigned char>(std::min<std::size_t>(tracks.size(), 127));
    tracks.push_back({name, number, [&take, &layout, origin, port](const MidiFileEventRun& run) {
                        EventRuns runs(run);
                        replay(take, layout, [&](Clock::time_point when, const MidiPortMessage& message) {
                          if (message.port == port) runs.add({ticksAfter(origin, when), message.bytes});
                        });
                        runs.flush();
                      }});
  }
  writeMidiFile(tracks, ticksAfter(origin, take.parts.back().end), out);
}

std::vector<unsigned char> midiFileOf(const MidiTakeRecording& take) {
  ofByteBuffer file;
  writeMidiFileOf(take, file);
  return std::move(file.bytes);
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
