/*
 * Collects drawing commands on the recording thread and passes them to the attached render thread
 * in batches. A batch goes at the end of a frame, on a read-back, past 4096 commands or on a
 * flush. With no render thread attached, the commands are dropped.
 */
#include "ofRecorder.h"

#include "ofRenderThread.h"

namespace {

// Enough for thousands of pointer events between two frames; past it the list goes to the
// renderer at once.
constexpr size_t kCommandsBeforeHandOver = 4096;

ofRenderThread* renderThread = nullptr;
ofCommandList recorded;
unsigned int lastTargetId = 0;

void handOver(bool endsFrame) {
  if (!renderThread) {
    recorded.clear();
    return;
  }
  if (recorded.empty() && !endsFrame) return;
  ofCommandList next = renderThread->takeEmptyList();
  // Recording continues into a recycled list, so its storage is reused.
  std::swap(next, recorded);
  renderThread->submit(std::move(next), endsFrame);
}

}  // namespace

void ofAttachRenderThread(ofRenderThread* renderer) {
  handOver(false);
  renderThread = renderer;
}

void ofRecord(ofDrawCommand command) {
  const bool isReadBack = std::holds_alternative<ofCommand::ReadBack>(command);
  recorded.push_back(std::move(command));
  if (isReadBack || recorded.size() >= kCommandsBeforeHandOver) handOver(false);
}

// Ids start at 1.
unsigned int ofNewRenderTargetId() { return ++lastTargetId; }

void ofSubmitFrame() { handOver(true); }

void ofFlushDrawing() { handOver(false); }

void ofFinishDrawing() {
  handOver(false);
  if (renderThread) renderThread->waitIdle();
}
