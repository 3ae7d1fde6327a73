#pragma once
// The application: a canvas drawn with the pointer that plays MIDI at the same time.
// The loop calls the hooks on its one thread. Each pointer hook updates the gesture, then runs
// its drawing half (canvas.cpp) and its MIDI half (the performance), which both read it.
#include <map>
#include <memory>
#include <string>

#include "MidiOutput.h"
#include "MidiTake.h"
#include "gesture.h"
#include "ofMain.h"
#include "ofSnapshotQueue.h"
#include "performance.h"

// What the next F2 or F3 does: the first shows the current value and selects it, further ones
// while the selection lasts step it.
enum class SelectMode { None, Port, Channel };

class ofApp : public ofBaseApp {
public:
  // Plays through the system's MIDI output (ofxMidiOut), at the window's size.
  ofApp();
  // Plays through `output` and takes the window to be givenWidth x givenHeight, with or
  // without one: for tests that need neither a MIDI system nor a window.
  ofApp(std::unique_ptr<MidiOutput> output, int givenWidth, int givenHeight);
  ~ofApp() override;

  void setup() override;
  void update() override;
  void draw() override;

  void keyPressed(int key) override;
  void mousePressed(int x, int y, int button) override;
  void mouseDragged(int x, int y, int button) override;
  void mouseReleased(int x, int y, int button) override;

  // The window's size, or the one given.
  int width() const;
  int height() const;

  // Status line (status.cpp)
  void showStatus(const std::string& text);
  void countDownStatus();
  void drawStatus();

  // Canvas (canvas.cpp): the drawing halves of the pointer hooks.
  void allocateCanvas();
  void clearCanvas();
  void drawPressDot();
  void drawDragSegment(int button);

  // Snapshot (snapshot.cpp)
  // Also settles where the pictures go.
  void prepareSnapshots();
  // Saves and clears the canvas and the take, or, while too many saves are in flight, says so
  // and keeps both.
  void saveSnapshot();
  static constexpr const char* kTooManySaves = "> IMAGE NOT SAVED : TOO MANY SAVES IN PROGRESS";
  void reportFinishedSnapshots();

  // The take, the MIDI saved with each picture (take.cpp)
  // Brings in what the MIDI output sent, telling the performer once when the take is full.
  void recordSent();
  void clearTake();
  // Ends the take; its file is made and saved with the picture of `ticket`.
  ofSnapshotCompanion finishTake(ofSnapshotQueue::Ticket ticket);
  // The outcome of the save of `ticket`: its take, if it was not saved, is put back.
  void settleTake(ofSnapshotQueue::Ticket ticket, bool saved);
  static constexpr const char* kTakeFull = "> TAKE FULL : MIDI NO LONGER RECORDED";

  // Keyboard commands (keys.cpp)
  void selectOutputPort();
  void selectChannel();

  Gesture gesture;
  int strokeWidth = 0;
  ofFbo canvas;
  std::unique_ptr<MidiOutput> midiOut;
  Performance performance{*midiOut};
  bool statusVisible = false;
  std::string statusText;
  int statusFramesLeft = 0;
  int statusDuration = 0;
  SelectMode selectMode = SelectMode::None;
  // Where pictures and takes are saved, with a trailing '/' (ofSaveFolder.h).
  std::string saveFolder;

  // The takes of the saves in flight, by their tickets: each save's result settles its own.
  std::map<ofSnapshotQueue::Ticket, std::shared_ptr<MidiTake>> takesInFlight;
  // Destroyed first, so ending the program waits for pictures still being written.
  ofSnapshotQueue snapshots;

private:
  // 0: the window's.
  int givenWidth_ = 0;
  int givenHeight_ = 0;
};
