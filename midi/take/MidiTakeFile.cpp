#include "MidiTakeFile.h"

#include <algorithm>
#include <utility>

#include "MidiFileWriter.h"

namespace {

using Clock = MidiTake::Clock;

// What happens where one part of a take meets the one before: either the part plays on, or
// the notes held at the end of the part before end there and the part starts with its own
// opening.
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

// Every part knows what its file holds at its end, so the joins come from the parts alone,
// without a look at their messages.
TakeLayout layOut(const MidiTake& take) {
  TakeLayout layout;
  PortOrder order(layout.trackPorts);
  const MidiTake::Part* previous = nullptr;
  for (const MidiTake::Part& part : take.parts) {
    // Directly after its predecessor, a part holds what the file holds at that moment, unless
    // the predecessor was full and stopped recording what changed.
    Join join;
    join.playsOn = previous && part.sequence == previous->sequence + 1 && previous->held.resumeMessages() == part.opening;
    if (!join.playsOn) {
      // The notes released were sounded on their ports already.
      if (previous) join.releases = previous->held.releaseMessages();
      for (const MidiPortMessage& message : part.opening) order.note(message.port);
    }
    for (const MidiTake::Block& block : part.blocks) order.note(block.port);
    layout.joins.push_back(std::move(join));
    previous = &part;
  }
  layout.releases = take.parts.back().held.releaseMessages();
  return layout;
}

// The track of one port: the joins' releases and openings as single events, the blocks as
// they are.
void replayPort(const MidiTake& take, const TakeLayout& layout, std::uint32_t port, MidiFileEvents& out) {
  const Clock::time_point origin = take.parts.front().start;
  auto sound = [&](Clock::time_point when, const std::vector<MidiPortMessage>& messages) {
    for (const MidiPortMessage& message : messages) {
      if (message.port == port) out.event(MidiTake::ticksAfter(origin, when), message.bytes);
    }
  };
  for (std::size_t i = 0; i < take.parts.size(); ++i) {
    const MidiTake::Part& part = take.parts[i];
    if (!layout.joins[i].playsOn) {
      if (i > 0) sound(take.parts[i - 1].end, layout.joins[i].releases);
      sound(part.start, part.opening);
    }
    const std::uint32_t partTick = MidiTake::ticksAfter(origin, part.start);
    for (const MidiTake::Block& block : part.blocks) {
      if (block.port != port) continue;
      out.encoded(partTick + block.firstTick, block.events.data(), block.events.size(), partTick + block.lastTick);
    }
  }
  sound(take.parts.back().end, layout.releases);
}

}  // namespace

void writeMidiFileOf(const MidiTake& take, ofByteSink& out) {
  if (take.empty()) return;
  const TakeLayout layout = layOut(take);
  std::vector<MidiFileTrack> tracks;
  for (const std::uint32_t port : layout.trackPorts) {
    const std::string name = port < take.ports.size() ? take.ports[port] : std::string();
    const auto number = static_cast<unsigned char>(std::min<std::size_t>(tracks.size(), 127));
    tracks.push_back({name, number, [&take, &layout, port](MidiFileEvents& events) {
                        replayPort(take, layout, port, events);
                      }});
  }
  writeMidiFile(tracks, MidiTake::ticksAfter(take.parts.front().start, take.parts.back().end), out);
}

std::vector<unsigned char> midiFileOf(const MidiTake& take) {
  ofByteBuffer file;
  writeMidiFileOf(take, file);
  return std::move(file.bytes);
}
