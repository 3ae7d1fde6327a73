/*
 * Implements ofFbo as a framebuffer object with a colour texture and a depth-stencil renderbuffer.
 * Every framebuffer bind goes through the drawing-surface record in ofGraphics, and allocate
 * rebinds the recorded surface after its check, so that record keeps matching the real binding.
 * begin and end nest through a stack of earlier surfaces, paired with ofPushView and ofPushStyle.
 * draw and drawPixelsBGRA share drawTexturedRect and makeNearestTexture.
 */
#include "ofFbo.h"

#include <GL/glew.h>

#include "ofGraphics.h"
#include "ofLog.h"

namespace {

// Binds the chosen surface first, so the quad goes wherever drawing currently goes.
void drawTexturedRect(unsigned int texture, float x, float y, float w, float h) {
  ofBindDrawingSurface();
  const ofColor& c = ofGetStyle().color;
  glColor4ub(c.r, c.g, c.b, c.a);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Texture row 0 is the top of the drawing, so v = 0 goes at the top edge.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(x, y);
  glTexCoord2f(1, 0); glVertex2f(x + w, y);
  glTexCoord2f(1, 1); glVertex2f(x + w, y + h);
  glTexCoord2f(0, 1); glVertex2f(x, y + h);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

// With null pixels the storage is allocated but its contents are left undefined.
unsigned int makeNearestTexture(int width, int height, const void* bgra) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

ofFbo::~ofFbo() { release(); }

void ofFbo::release() {
  // Deleting a bound framebuffer binds the window's; keep the drawing layer's record true.
  if (framebuffer_ && ofGetDrawingSurface() == framebuffer_) ofSetDrawingSurface(0);
  // Brings the real binding in line with the record before anything is deleted.
  ofBindDrawingSurface();
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
  if (texture_) glDeleteTextures(1, &texture_);
  framebuffer_ = depthStencil_ = texture_ = 0;
  width_ = height_ = 0;
}

void ofFbo::allocate(int width, int height, int internalFormat, int samples) {
  release();
  // Any other format or sample count leaves the target released at 0 by 0, so draw does nothing.
  if (internalFormat != GL_RGBA || samples != 0) {
    ofLogError("ofFbo") << "only RGBA without multisampling is supported";
    return;
  }
  width_ = width;
  height_ = height;
  texture_ = makeNearestTexture(width, height, nullptr);

  glGenRenderbuffers(1, &depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  // Syncs the binding with the record before binding the new framebuffer directly; the bind after
  // the status check puts the recorded surface back.
  ofBindDrawingSurface();
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, ofGetDrawingSurface());
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    ofLogError("ofFbo") << "render target " << width << "x" << height << " is incomplete (status 0x" << std::hex
                        << status << ")";
    // An incomplete target is released, so its texture name is 0 and draw returns early.
    release();
  }
}

void ofFbo::begin() {
  // Saved on each call, so a begin on one target inside another's begin returns to the outer one
  // at end.
  previousFramebuffers_.push_back(ofGetDrawingSurface());
  ofPushView();
  ofPushStyle();
  ofSetDrawingSurface(framebuffer_);
  // Top row first, so the drawing's y = 0 lands in the texture's first stored row.
  ofSetupScreenView(width_, height_, true);
}

void ofFbo::end() {
  // An end without a matching begin does nothing.
  if (previousFramebuffers_.empty()) return;
  ofSetDrawingSurface(previousFramebuffers_.back());
  previousFramebuffers_.pop_back();
  ofPopStyle();
  ofPopView();
}

void ofFbo::draw(float x, float y) const {
  if (!texture_) return;
  drawTexturedRect(texture_, x, y, getWidth(), getHeight());
}

void ofFbo::readPixelsBGRA(std::vector<unsigned char>& out) const {
  // Four bytes per pixel, so 640x480 gives 1,228,800 bytes.
  out.resize(static_cast<size_t>(width_) * height_ * 4);
  ofBindDrawingSurface();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads whatever surface is chosen, which is this target only between begin and end.
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
}

void ofFbo::drawPixelsBGRA(const std::vector<unsigned char>& bgra) const {
  // A buffer of the wrong size is ignored without a message.
  if (bgra.size() != static_cast<size_t>(width_) * height_ * 4) return;
  const unsigned int texture = makeNearestTexture(width_, height_, bgra.data());
  ofPushStyle();
  // White leaves the pixels untinted, so they are blended only by their own alpha.
  ofSetColor(255, 255, 255, 255);
  drawTexturedRect(texture, 0, 0, getWidth(), getHeight());
  ofPopStyle();
  GLuint name = texture;
  // The temporary texture is deleted right after its single draw.
  glDeleteTextures(1, &name);
}
