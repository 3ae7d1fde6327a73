// The real loop with a renderer that falls far behind: every frame holds the render thread up
// for over a second. Input comes in at the X server (xdotool) and its MIDI must reach the
// receiver while the renderer is still busy, in order; the picture catches up; and ending the
// program then still sends the note-off and finishes the save.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DecodedPng.h"
#include "appFixture.h"
#include "ofUtils.h"
#include "ofWindow.h"
#include "snapshotFixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kStallMs = 1500;
// Well inside one stalled frame: a message this late would have waited for the renderer.
constexpr auto kPrompt = std::chrono::milliseconds(kStallMs / 2);

std::atomic<int> framesDrawn{0};

class SlowRendererApp : public ofApp {
public:
  void draw() override {
    ofApp::draw();
    ofStallRenderer(kStallMs);
    ++framesDrawn;
  }
};

void xdotool(const std::string& args) {
  const std::string command = "xdotool " + args;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

using Message = std::vector<int>;  // the receiving port, then the bytes

Message bend(int value) { return {1, 0xE0, value & 0x7F, (value >> 7) & 0x7F}; }
Message modulation(int x) { return {1, 0xB0, 1, modulationFromX(x, ofGetWidth())}; }
Message noteOn(int y) { return {1, 0x90, noteFromHeight(y, ofGetHeight()), 100}; }
Message noteOff(int y) { return {1, 0x80, noteFromHeight(y, ofGetHeight()), 100}; }

std::vector<Message> takeReceived() {
  std::vector<Message> out;
  for (const auto& e : midiReceiver().takeEvents()) {
    Message m{e.port};
    for (unsigned char b : e.bytes) m.push_back(b);
    out.push_back(m);
  }
  return out;
}

class SlowRenderer : public testing::Test {
protected:
  // A window of its own for each case: the loop closes it on its way out.
  void SetUp() override {
    useTestDisplay();
    ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
    framesDrawn = 0;
    midiReceiver().takeEvents();
    folder = ofToDataPath("");
    fs::remove_all(folder);
  }
  void TearDown() override {
    ofCloseWindow();
    fs::remove_all(folder);
  }

  // Runs the real loop on this thread while `drive` plays the performer on another; the
  // driver always ends with Escape, which ends the loop.
  void runWhile(const std::function<void()>& drive) {
    std::thread driver([&] {
      const auto deadline = std::chrono::steady_clock::now() + 30s;
      // The second frame starts once the first is on the screen, window and all.
      while (framesDrawn < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
      EXPECT_GE(framesDrawn.load(), 2) << "the loop never showed a frame";
      drive();
      xdotool("key Escape");
    });
    ofRunApp(std::make_unique<SlowRendererApp>());
    driver.join();
  }

  // Injects the input and expects exactly these messages at the receiver, promptly.
  void expectPrompt(const std::string& input, const std::vector<Message>& expected) {
    xdotool(input);
    EXPECT_TRUE(midiReceiver().waitForEvents(expected.size(), kPrompt)) << input << ": late or missing";
    EXPECT_EQ(takeReceived(), expected) << input;
  }

  DecodedPng onlyPicture() {
    std::vector<std::string> files;
    for (const std::string& name : listFolder(folder)) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) files.push_back(name);
    }
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1) return {};
    return decodePng(folder + files[0]);
  }

  std::string folder;
};

TEST_F(SlowRenderer, PressDragsAndReleaseReachTheReceiverInOrderAndThePictureCatchesUp) {
  runWhile([&] {
    expectPrompt("mousemove 200 300 mousedown 1", {bend(8192), modulation(200), noteOn(300)});
    expectPrompt("mousemove 300 300", {bend(8192), modulation(300)});
    expectPrompt("mousemove 300 200", {bend(8192 + 8 * 100), modulation(300)});
    expectPrompt("mouseup 1", {noteOff(300)});
    xdotool("key Return");
  });
  const DecodedPng png = onlyPicture();
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.at(200, 300), (Rgb{0, 0, 0})) << "the press's dot";
  EXPECT_EQ(png.at(250, 300), (Rgb{0, 0, 0})) << "the first segment";
  EXPECT_EQ(png.at(300, 250), (Rgb{0, 0, 0})) << "the second segment";
  EXPECT_EQ(png.at(250, 250), (Rgb{255, 255, 255}));
}

TEST_F(SlowRenderer, EscapeWhileANoteSoundsAndASaveIsInFlightEndsTheNoteAndTheSave) {
  runWhile([&] {
    expectPrompt("mousemove 400 400 mousedown 1", {bend(8192), modulation(400), noteOn(400)});
    expectPrompt("mousemove 500 400", {bend(8192), modulation(500)});
    xdotool("key Return");
  });
  ASSERT_TRUE(midiReceiver().waitForEvents(1, 3s));
  EXPECT_EQ(takeReceived(), (std::vector<Message>{noteOff(400)}));
  const DecodedPng png = onlyPicture();
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.at(450, 400), (Rgb{0, 0, 0})) << "the stroke drawn before Return";
}

}  // namespace
