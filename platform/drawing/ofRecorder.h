#pragma once
// Called on the event thread only; a debug build checks it (ofEventThread).
// The event thread's side of drawing. The thread that runs the app's hooks never touches GL:
// drawing calls append commands to a list (ofDrawCommands.h), which goes to the render thread
// (ofRenderThread.h) whole, in the order it was recorded. So a pointer event's MIDI leaves at
// once, whatever the frame costs to draw.
//
// The drawing knows the render thread only as the receiver of its lists (ofCommandReceiver):
// the renderer builds on the drawing, not the other way round.
//
// The list is handed over
//   - at the end of each frame's draw hook (ofSubmitFrame), to be replayed and shown;
//   - at a read-back, so the pixels are on their way as soon as the renderer is free;
//   - when it outgrows a bound between frames (a flood of pointer events while the renderer
//     falls behind): nothing is dropped and the event thread never waits, the replay catches up.
#include "ofDrawCommands.h"
#include "ofThreadCheck.h"

// Where recorded lists go: the render thread (ofRenderThread.h). Called on the event thread.
class ofCommandReceiver {
public:
  // An empty list that keeps the capacity of one already replayed.
  virtual ofCommandList takeEmptyList() = 0;
  // Takes a list to replay; one that `endsFrame` is then shown.
  virtual void submit(ofCommandList commands, bool endsFrame) = 0;
  // Blocks until everything submitted has been replayed.
  virtual void waitIdle() = 0;

protected:
  ~ofCommandReceiver() = default;
};

// The thread that runs the app's hooks and records: the one that makes the window
// (ofSetupOpenGL), or without a window the first to record.
ofThreadOwner& ofEventThread();

// The renderer lists go to; null drops them (their read-backs deliver no pixels).
void ofAttachRenderThread(ofCommandReceiver* renderer);

// The surface, view and style that a command recorded now draws with.
ofDrawState ofRecordingState();
void ofRecord(ofDrawCommand command);
// A new render target's id, never 0 (the window) and never reused.
unsigned int ofNewRenderTargetId();

// Hands the list over as a frame: replayed, then shown.
void ofSubmitFrame();
// Hands over what has been recorded, without showing it.
void ofFlushDrawing();
// Hands over what has been recorded and waits until the render thread has replayed it all:
// for the end of the program, tests and tools, never for a frame.
void ofFinishDrawing();
