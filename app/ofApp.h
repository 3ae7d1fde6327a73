#pragma once
// Called on the thread that made the app: the loop's, which calls the hooks.
// The application: a canvas drawn with the pointer that plays MIDI at the same time. Each
// part keeps its own state: the status line, the canvas, the performance (the MIDI half) and
// the saving of pictures with their takes. Each pointer hook updates the gesture, then runs its
// drawing half on the canvas and its MIDI half on the performance, which both read it.
#include <cstddef>
#include <memory>
#include <string>

#include "MidiOutput.h"
#include "MidiTake.h"
#include "MidiTakeRecorder.h"
#include "canvas.h"
#include "gesture.h"
#include "ofMain.h"
#include "ofThreadCheck.h"
#include "performance.h"
#include "pictureSaving.h"
#include "statusLine.h"

// What the next F2 or F3 does: the first shows the current value and selects it, further ones
// while the selection lasts step it.
enum class SelectMode { None, Port, Channel };

class ofApp : public ofBaseApp {
public:
  static constexpr const char* kTakeFull = "> TAKE FULL : MIDI NO LONGER RECORDED";

  // Plays through the system's MIDI output (ofxMidiOut), at the window's size.
  ofApp();
  // Plays through `output` and takes the window to be givenWidth x givenHeight (0: the
  // window's), recording takes of at most `takeBlocks` blocks: for tests that need neither a
  // MIDI system nor a window, or a take that fills up soon.
  ofApp(std::unique_ptr<MidiOutput> output, int givenWidth, int givenHeight,
        std::size_t takeBlocks = MidiTakeRecorder::kDefaultBlocks);
  ~ofApp() override;

  void setup() override;
  void update() override;
  void draw() override;

  void keyPressed(int key) override;
  void mousePressed(int x, int y, int button) override;
  void mouseDragged(int x, int y, int button) override;
  void mouseReleased(int x, int y, int button) override;

  // What the parts hold now, for tests that look at the whole app.
  const StatusLine& getStatusLine() const { return status; }
  const Canvas& getCanvas() const { return canvas; }
  const Performance& getPerformance() const { return performance; }
  const PictureSaving& getPictureSaving() const { return saving; }
  const Gesture& getGesture() const { return gesture; }
  int getStrokeWidth() const { return strokeWidth; }
  SelectMode getSelectMode() const { return selectMode; }

private:
  // The window's size, or the one given.
  int width() const;
  int height() const;

  void showStatus(const std::string& text);

  // Snapshot (snapshot.cpp): saves and clears the canvas and the take, or, while too many
  // saves are in flight, says so and keeps both.
  void saveSnapshot();
  // Puts back what failed saves give back and tells the performer how saves went.
  void reportFinishedSaves();

  // The take, the MIDI saved with each picture (take.cpp)
  // Brings in what the MIDI output sent, telling the performer once when the take is full.
  void recordSent();
  void clearTake();
  // Ends the take for the picture being saved.
  MidiTake finishTake();

  // Keyboard commands (keys.cpp)
  void selectOutputPort();
  void selectChannel();

  ofThreadOwner appThread_{"the thread that made the app"};
  // 0: the window's.
  int givenWidth_ = 0;
  int givenHeight_ = 0;

  Gesture gesture;
  int strokeWidth = 0;
  SelectMode selectMode = SelectMode::None;
  StatusLine status;
  Canvas canvas;
  std::unique_ptr<MidiOutput> midiOut;
  Performance performance{*midiOut};
  // Destroyed first, so ending the program waits for pictures still being written.
  PictureSaving saving;
};
