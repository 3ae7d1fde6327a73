/*
 * Wraps a finished MIDI take as a save companion that reports emptiness, writes it as a MIDI file,
 * and moves it back out of a returned companion.
 */
#include "takeFile.h"

#include <utility>

#include "MidiTakeFile.h"

TakeFile::TakeFile(MidiTake take) : take_(std::move(take)) {}

bool TakeFile::empty() const { return take_.empty(); }

void TakeFile::write(ofByteSink& out) const { writeMidiFileOf(take_, out); }

std::optional<MidiTake> TakeFile::takeBack(std::unique_ptr<ofSnapshotCompanion> companion) {
  auto* file = dynamic_cast<TakeFile*>(companion.get());
  // A null companion or one of another type yields nullopt.
  if (!file) return std::nullopt;
  return std::move(file->take_);
}
