#pragma once
// Made on the thread that made the app, written on the saving thread, taken back on the
// first.
// The take's file beside a picture: a finished take handed to the save, which owns it alone
// until the save is over. Nothing can change it: it is only read while it is written, and a
// failed save gives it back whole, so that it goes back into the recording.
#include <memory>
#include <optional>
#include <string>

#include "MidiTake.h"
#include "ofSnapshotQueue.h"

class TakeFile final : public ofSnapshotCompanion {
public:
  explicit TakeFile(MidiTake take);

  std::string extension() const override { return ".mid"; }
  // Nothing played: the picture is saved alone.
  bool empty() const override;
  void write(ofByteSink& out) const override;

  // The take in a companion a failed save gave back; nullopt when it holds none.
  static std::optional<MidiTake> takeBack(std::unique_ptr<ofSnapshotCompanion> companion);

private:
  MidiTake take_;
};
