// The MIDI back end belongs to the thread that made it, the sender thread: a call from any
// other fails at once in a debug build, naming the call and the thread, instead of racing
// with the sender inside RtMidi.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "MidiBackend.h"

TEST(MidiBackendOnAnotherThread, FailsAtOnceNamingTheCallAndItsThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "the thread checks exist in debug builds only";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const std::shared_ptr<MidiBackend> backend = MidiBackend::none();
        std::thread([backend] {
          const unsigned char noteOn[] = {0x90, 60, 100};
          std::string error;
          backend->send(noteOn, sizeof noteOn, error);
        }).join();
      },
      "MidiBackend::send was called on a thread other than the sender thread");
}
