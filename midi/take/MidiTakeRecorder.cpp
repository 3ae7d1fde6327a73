/*
 * Appends each message, as Standard MIDI File track bytes, to the last part's blocks, with one
 * port per block; startBlock() enforces the bound on blocks. finish() and clear() start a new part
 * at once, opening with what voices_ still holds, and restore() merges a handed-over take back by
 * start time.
 */
#include "MidiTakeRecorder.h"

#include <algorithm>
#include <utility>

#include "MidiFileWriter.h"

MidiTakeRecorder::MidiTakeRecorder(std::size_t maxBlocks, Clock::time_point start) : maxBlocks_(maxBlocks) { startPart(start); }

void MidiTakeRecorder::usePort(const std::string& name) {
  const auto it = std::find(ports_.begin(), ports_.end(), name);
  // A new name gets the index ports_.size(), which push_back then makes valid; ports_ is never
  // cleared, so a port keeps its number in later takes.
  port_ = static_cast<std::uint32_t>(it - ports_.begin());
  if (it == ports_.end()) ports_.push_back(name);
}

bool MidiTakeRecorder::record(const MidiBytes& bytes, Clock::time_point when) {
  // Refused messages still reach voices_, so a later part opens with every note that is really
  // held.
  voices_.apply({port_, bytes});
  MidiTake::Part& part = parts_.back();
  std::vector<MidiTake::Block>& blocks = part.blocks;
  // Never before the last block's last tick, so the unsigned delta below cannot wrap.
  const std::uint32_t tick = std::max(MidiTake::ticksAfter(part.start, when), blocks.empty() ? 0 : blocks.back().lastTick);
  // Leaving room for the longest event keeps the block within its reserved capacity, so its bytes
  // never move.
  const bool fits = !blocks.empty() && blocks.back().port == port_ &&
                    blocks.back().events.size() + kMidiFileLongestEvent <= kBlockBytes;
  if (!fits && !startBlock(tick)) {
    const bool tell = !toldFull_;
    toldFull_ = true;
    return tell;
  }
  MidiTake::Block& block = blocks.back();
  unsigned char event[kMidiFileLongestEvent];
  // A block's first event carries no delta, because the block keeps its starting tick itself.
  std::size_t size = block.events.empty() ? 0 : putMidiFileDelta(tick - block.lastTick, event);
  size += putMidiFileMessage(bytes, event + size);
  block.events.insert(block.events.end(), event, event + size);
  block.lastTick = tick;
  part.held.apply({port_, bytes});
  return false;
}

bool MidiTakeRecorder::startBlock(std::uint32_t tick) {
  // full_ stays set until the next part, so after one refusal no later message opens a block.
  if (full_ || blockCount_ >= maxBlocks_) {
    full_ = true;
    return false;
  }
  MidiTake::Part& part = parts_.back();
  // The block starts and ends at tick and keeps held as it was before the block, which restore()
  // puts back when it drops it.
  MidiTake::Block block{port_, tick, tick, part.held, {}};
  block.events.reserve(kBlockBytes);
  part.blocks.push_back(std::move(block));
  ++blockCount_;
  return true;
}

void MidiTakeRecorder::startPart(Clock::time_point when) {
  // A file that begins with this part holds what it opens with.
  MidiTake::Part part{++sequence_, when, when, voices_.resumeMessages(), {}, {}};
  for (const MidiPortMessage& message : part.opening) part.held.apply(message);
  parts_.push_back(std::move(part));
  blockCount_ = 0;
  full_ = false;
  toldFull_ = false;
}

MidiTake MidiTakeRecorder::finish(Clock::time_point when) {
  parts_.back().end = when;
  MidiTake take{ports_, std::move(parts_)};
  parts_.clear();
  startPart(when);
  return take;
}

void MidiTakeRecorder::clear(Clock::time_point when) {
  parts_.clear();
  startPart(when);
}

void MidiTakeRecorder::restore(MidiTake earlier) {
  for (MidiTake::Part& part : earlier.parts) {
    blockCount_ += part.blocks.size();
    const auto later = std::upper_bound(parts_.begin(), parts_.end(), part.start,
                                        [](Clock::time_point start, const MidiTake::Part& p) { return start < p.start; });
    parts_.insert(later, std::move(part));
  }
  // The part being recorded stays last: every restored part began before it.
  for (auto part = parts_.rbegin(); blockCount_ > maxBlocks_ && part != parts_.rend(); ++part) {
    while (blockCount_ > maxBlocks_ && !part->blocks.empty()) {
      // Trimming starts at the part being recorded and drops the newest blocks first; held goes
      // back to its state before each dropped block.
      part->held = std::move(part->blocks.back().before);
      part->blocks.pop_back();
      --blockCount_;
      full_ = true;
    }
  }
}
