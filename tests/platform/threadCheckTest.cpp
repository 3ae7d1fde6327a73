// A drawing call off the event thread, or a replay off the render thread, fails at once in a
// debug build, naming the call and the thread it belongs to, instead of racing now and then.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ofGraphics.h"
#include "ofRecorder.h"
#include "ofReplayer.h"
#include "ofWindow.h"
#include "support/WrongThreadCase.h"

namespace {

// Recording here makes this the event thread.
std::function<void()> afterRecordingHere(std::function<void()> call) {
  ofFlushDrawing();
  return call;
}

const WrongThreadCase kCases[] = {
    {"DrawingOffTheEventThread", [] { return afterRecordingHere([] { ofDrawLine(0, 0, 10, 10); }); },
     "ofRecord was called on a thread other than the event thread"},
    {"SubmittingAFrameOffTheEventThread", [] { return afterRecordingHere([] { ofSubmitFrame(); }); },
     "ofSubmitFrame was called on a thread other than the event thread"},
    {"MakingTheWindowOffTheEventThread",
     [] { return afterRecordingHere([] { ofSetupOpenGL(64, 48, OF_WINDOW); }); },
     "ofSetupOpenGL was called on a thread other than the event thread"},
    // A replayer belongs to the thread that made it: the render thread, with the GL context.
    {"ReplayingOffTheRenderThread",
     [] {
       auto replayer = std::make_shared<ofReplayer>();
       return std::function<void()>([replayer] {
         ofCommandList nothing;
         replayer->replay(nothing);
       });
     },
     "ofReplayer::replay was called on a thread other than the render thread"},
};

class WrongThread : public testing::TestWithParam<WrongThreadCase> {};

TEST_P(WrongThread, FailsAtOnceNamingTheCallAndItsThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "the thread checks exist in debug builds only";
#endif
  expectDeathOnAnotherThread(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Calls, WrongThread, testing::ValuesIn(kCases), wrongThreadCaseName);

}  // namespace
