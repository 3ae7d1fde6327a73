/*
 * Each call records a command for the render thread; only the id, the size and a stack of earlier
 * surfaces live here. release() runs again in allocate() and the destructor.
 */
#include "ofFbo.h"

#include <future>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofRecorder.h"

ofFbo::~ofFbo() { release(); }

void ofFbo::release() {
  if (!id_) return;
  // If the target being deleted is still the surface, later drawing goes to the window.
  if (ofGetDrawingSurface() == id_) ofSetDrawingSurface(0);
  ofRecord(ofCommand::DeleteTarget{id_});
  id_ = 0;
  width_ = height_ = 0;
}

void ofFbo::allocate(int width, int height, int internalFormat, int samples) {
  release();
  // Here the target stays released with id 0, so draw, read-back and drawPixelsBGRA record
  // nothing.
  if (internalFormat != OF_FBO_RGBA || samples != 0) {
    ofLogError("ofFbo") << "only RGBA without multisampling is supported";
    return;
  }
  id_ = ofNewRenderTargetId();
  width_ = width;
  height_ = height;
  ofRecord(ofCommand::CreateTarget{id_, width, height});
}

void ofFbo::begin() {
  previousSurfaces_.push_back(ofGetDrawingSurface());
  ofPushView();
  ofPushStyle();
  ofSetDrawingSurface(id_);
  ofSetupScreenView(width_, height_, true);
}

void ofFbo::end() {
  if (previousSurfaces_.empty()) return;
  ofSetDrawingSurface(previousSurfaces_.back());
  previousSurfaces_.pop_back();
  ofPopStyle();
  ofPopView();
}

void ofFbo::draw(float x, float y) const {
  if (!id_) return;
  ofRecord(ofCommand::DrawTarget{ofRecordingState(), id_, x, y});
}

void ofFbo::readPixelsBGRA(std::vector<unsigned char> buffer, PixelsReceiver receiver) const {
  ofPixelsDelivery delivery(std::move(receiver));
  // Returning here destroys delivery, which runs the receiver with no pixels, so the caller still
  // hears back.
  if (!id_) return;
  ofRecord(ofCommand::ReadBack{id_, std::move(buffer), std::move(delivery)});
}

std::vector<unsigned char> ofFbo::readPixelsBGRAAndWait() const {
  auto pixels = std::make_shared<std::promise<std::vector<unsigned char>>>();
  std::future<std::vector<unsigned char>> arrived = pixels->get_future();
  // Held by shared_ptr because std::function needs a copyable callable and a promise cannot be
  // copied.
  readPixelsBGRA({}, [pixels](std::vector<unsigned char> bgra) { pixels->set_value(std::move(bgra)); });
  return arrived.get();
}

void ofFbo::drawPixelsBGRA(std::vector<unsigned char> bgra) const {
  if (!id_) return;
  ofDrawState state = ofRecordingState();
  state.surface = id_;
  // The target's own view and opaque white, whatever surface and style are current.
  state.view = ofView{width_, height_, true};
  state.color = ofColor{255, 255, 255, 255};
  ofRecord(ofCommand::DrawPixels{state, width_, height_, std::move(bgra)});
}
