#pragma once
// The application: a canvas drawn with the pointer that plays MIDI at the same time.
// All state lives here; the loop calls the hooks on its one thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "MidiTake.h"
#include "gesture_note.h"
#include "ofMain.h"
#include "ofSnapshotQueue.h"
#include "ofxMidiOut.h"

class ofApp : public ofBaseApp {
public:
  ~ofApp() override;

  void setup() override;
  void update() override;
  void draw() override;

  void keyPressed(int key) override;
  void mousePressed(int x, int y, int button) override;
  void mouseDragged(int x, int y, int button) override;
  void mouseReleased(int x, int y, int button) override;

  // Status line (status.cpp)
  void showStatus(const std::string& text);
  void countDownStatus();
  void drawStatus();

  // Canvas (canvas.cpp)
  void allocateCanvas();
  void clearCanvas();
  void drawPressDot(int x, int y);
  void drawDragSegment(int x, int y, int button);

  // Snapshot (snapshot.cpp)
  void prepareSnapshots();
  // Saves and clears the canvas and the take, or, while too many saves are in flight, says so
  // and keeps both.
  void saveSnapshot();
  static constexpr const char* kTooManySaves = "> IMAGE NOT SAVED : TOO MANY SAVES IN PROGRESS";
  void reportFinishedSnapshots();

  // MIDI performance (performance.cpp)
  void openFirstPort();
  void startNote(int y);
  void bendNote(int y);
  void endNote();
  // The name of the port stepped to; nullopt when the MIDI output did not say how many ports
  // there are, and the port was left as it is.
  std::optional<std::string> nextPort();
  void nextChannel();
  // The name of port portIndex, or kMidiNotResponding when the MIDI output did not answer.
  std::string currentPortName();
  static constexpr const char* kMidiNotResponding = "MIDI NOT RESPONDING";

  // The take, the MIDI saved with each picture (take.cpp)
  void startTake();
  void clearTake();
  // Ends the take; its file is made and saved with the picture of `ticket`.
  ofSnapshotCompanion finishTake(ofSnapshotQueue::Ticket ticket);
  // The outcome of the save of `ticket`: its take, if it was not saved, is put back.
  void settleTake(ofSnapshotQueue::Ticket ticket, bool saved);
  // The name the take's track for port portIndex carries.
  void takeUsesCurrentPort(const std::optional<std::string>& name);
  static constexpr const char* kTakeFull = "> TAKE FULL : MIDI NO LONGER RECORDED";

  // Keyboard commands (keys.cpp)
  void selectOutputPort();
  void selectChannel();

  int lastX = 0;
  int lastY = 0;
  int pressY = 0;
  int strokeWidth = 0;
  ofFbo canvas;
  bool penDown = false;
  ofxMidiOut midiOut{"ofxMidiOut Client"};
  int channel = 0;
  int portIndex = 0;
  int note = 0;
  bool statusVisible = false;
  std::string statusText;
  int statusFramesLeft = 0;
  int statusDuration = 0;
  int selectMode = 0;

  // The note that still needs its note-off, and where it went.
  SoundingNote sounding;
  MidiTake take;
  // The names of the ports the take's messages went to, by the number of their open, and the
  // open of the last message recorded.
  std::map<std::uint64_t, std::string> takePortNames;
  std::uint64_t takeOpen = 0;
  // The takes of the saves in flight, by their tickets: each save's result settles its own.
  std::map<ofSnapshotQueue::Ticket, std::shared_ptr<MidiTakeRecording>> takesInFlight;
  // Destroyed first, so ending the program waits for pictures still being written.
  ofSnapshotQueue snapshots;
};
