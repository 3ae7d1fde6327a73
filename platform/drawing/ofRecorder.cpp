#include "ofRecorder.h"

#include <utility>

namespace {

// Enough for thousands of pointer events between two frames; past it the list goes to the
// renderer at once.
constexpr size_t kCommandsBeforeHandOver = 4096;

ofCommandReceiver* renderThread = nullptr;
ofCommandList recorded;
unsigned int lastTargetId = 0;

void handOver(bool endsFrame) {
  if (!renderThread) {
    recorded.clear();
    return;
  }
  if (recorded.empty() && !endsFrame) return;
  ofCommandList next = renderThread->takeEmptyList();
  std::swap(next, recorded);
  renderThread->submit(std::move(next), endsFrame);
}

}  // namespace

ofThreadOwner& ofEventThread() {
  static ofThreadOwner owner("the event thread");
  return owner;
}

void ofAttachRenderThread(ofCommandReceiver* renderer) {
  OF_CHECK_THREAD(ofEventThread(), "ofAttachRenderThread");
  handOver(false);
  renderThread = renderer;
}

void ofRecord(ofDrawCommand command) {
  OF_CHECK_THREAD(ofEventThread(), "ofRecord");
  const bool isReadBack = std::holds_alternative<ofCommand::ReadBack>(command);
  recorded.push_back(std::move(command));
  if (isReadBack || recorded.size() >= kCommandsBeforeHandOver) handOver(false);
}

unsigned int ofNewRenderTargetId() {
  OF_CHECK_THREAD(ofEventThread(), "ofNewRenderTargetId");
  return ++lastTargetId;
}

void ofSubmitFrame() {
  OF_CHECK_THREAD(ofEventThread(), "ofSubmitFrame");
  handOver(true);
}

void ofFlushDrawing() {
  OF_CHECK_THREAD(ofEventThread(), "ofFlushDrawing");
  handOver(false);
}

void ofFinishDrawing() {
  // On the render thread (a read-back's receiver) this would wait for itself.
  OF_CHECK_THREAD(ofEventThread(), "ofFinishDrawing");
  handOver(false);
  if (renderThread) renderThread->waitIdle();
}
