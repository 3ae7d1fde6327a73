/*
 * Builds the fixture's ofApp on a RecordingMidiOutput that fills delivered_, ends it as the loop
 * does, and drains delivered_ through takeMidi.
 */
#include "unitAppFixture.h"

#include <utility>

const std::vector<std::string> UnitAppTest::kPortNames = {"receiver:in 0", "receiver:in 1"};

void UnitAppTest::startApp(const std::vector<std::string>& portNames, std::size_t takeBlocks) {
  auto recording = std::make_unique<RecordingMidiOutput>(portNames, delivered_);
  // A non-owning pointer into the output the app now owns; endApp clears it once the app is
  // destroyed.
  output = recording.get();
  app = std::make_unique<ofApp>(std::move(recording), kTestScreenWidth, kTestScreenHeight, takeBlocks);
  app->setup();
}

void UnitAppTest::endApp() {
  app->exit();
  app.reset();
  output = nullptr;
}

// std::exchange hands back the messages and leaves delivered_ empty, so each call sees only what
// arrived since the last one.
Midi UnitAppTest::takeMidi() { return std::exchange(delivered_, {}); }
