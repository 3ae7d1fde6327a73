// The app and its parts belong to the thread that made the app: a call from any other thread
// fails at once in a debug build, naming the call, instead of racing now and then.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pictureSaving.h"
#include "statusLine.h"
#include "unitAppFixture.h"
#include "support/WrongThreadCase.h"

namespace {

// An app with no window on a recording output, set up here.
struct AppHere {
  std::vector<RecordingMidiOutput::Message> delivered;
  std::unique_ptr<ofApp> app;
};

std::function<void()> onAnApp(std::function<void(ofApp&)> call) {
  auto here = std::make_shared<AppHere>();
  here->app = std::make_unique<ofApp>(
      std::make_unique<RecordingMidiOutput>(std::vector<std::string>{"receiver:in 0"}, here->delivered),
      kTestScreenWidth, kTestScreenHeight);
  here->app->setup();
  return [here, call] { call(*here->app); };
}

const WrongThreadCase kCases[] = {
    {"AKeyHook", [] { return onAnApp([](ofApp& app) { app.keyPressed('1'); }); },
     "ofApp::keyPressed was called on a thread other than the thread that made the app"},
    {"TheFramesUpdate", [] { return onAnApp([](ofApp& app) { app.update(); }); },
     "ofApp::update was called on a thread other than the thread that made the app"},
    {"ShowingAStatus",
     [] {
       auto status = std::make_shared<StatusLine>();
       return std::function<void()>([status] { status->show("> STARTING"); });
     },
     "StatusLine::show was called on a thread other than the thread that made the app"},
    {"AskingForFinishedSaves",
     [] {
       auto saving = std::make_shared<PictureSaving>();
       return std::function<void()>([saving] { (void)saving->finished(); });
     },
     "PictureSaving::finished was called on a thread other than the thread that made the app"},
};

class AppOffItsThread : public testing::TestWithParam<WrongThreadCase> {};

TEST_P(AppOffItsThread, FailsAtOnceNamingTheCall) {
#ifdef NDEBUG
  GTEST_SKIP() << "the thread checks exist in debug builds only";
#endif
  expectDeathOnAnotherThread(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Calls, AppOffItsThread, testing::ValuesIn(kCases), wrongThreadCaseName);

}  // namespace
