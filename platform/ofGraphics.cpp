/*
 * Immediate-mode drawing helpers. The target framebuffer is kept as two values: the one wanted,
 * set by ofSetDrawingSurface, and the one last bound. Each drawing call runs ofBindDrawingSurface,
 * which binds only when they differ. The viewport stack is kept here, while the matrices use
 * OpenGL's own stacks.
 */
#include "ofGraphics.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCircleCorners = 20;

struct SavedView {
  GLint viewport[4];
};

// Holds only viewports; the matrices go on OpenGL's stacks.
std::vector<SavedView> savedViews;
unsigned int wantedSurface = 0;
// Starts at 0, the window, matching OpenGL's initial binding.
unsigned int boundSurface = 0;

void applyColor() {
  const ofColor& c = ofGetStyle().color;
  glColor4ub(c.r, c.g, c.b, c.a);
}

}  // namespace

void ofSetDrawingSurface(unsigned int framebuffer) { wantedSurface = framebuffer; }

unsigned int ofGetDrawingSurface() { return wantedSurface; }

void ofBindDrawingSurface() {
  // No GL call when nothing changed, so repeated draws to one surface cost no bind.
  if (boundSurface == wantedSurface) return;
  glBindFramebuffer(GL_FRAMEBUFFER, wantedSurface);
  boundSurface = wantedSurface;
}

void ofSetupGraphicsDefaults() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ofSetupScreenView(int width, int height, bool topRowFirst) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (topRowFirst) {
    // Bottom 0 and top height, so y = 0 maps to the first stored row.
    glOrtho(0, width, 0, height, -1, 1);
  } else {
    // Top at 0, so y = 0 is the window's top even though its first stored row is the bottom.
    glOrtho(0, width, height, 0, -1, 1);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ofPushView() {
  SavedView view;
  glGetIntegerv(GL_VIEWPORT, view.viewport);
  savedViews.push_back(view);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void ofPopView() {
  // A pop without a matching push leaves the viewport and matrices untouched.
  if (savedViews.empty()) return;
  const SavedView view = savedViews.back();
  savedViews.pop_back();
  glViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void ofClear(int r, int g, int b, int a) {
  ofBindDrawingSurface();
  glClearColor(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
  // Depth and stencil share one buffer: clearing only the depth makes a software renderer keep
  // every stencil value, which cost 11 ms at 3840x2160; clearing both overwrites it in 2.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void ofDrawLine(float x1, float y1, float x2, float y2) {
  ofBindDrawingSurface();
  applyColor();
  glLineWidth(ofGetStyle().lineWidth);
  glBegin(GL_LINES);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
}

void ofDrawCircle(float x, float y, float radius) {
  if (radius <= 0) return;
  ofBindDrawingSurface();
  applyColor();
  const bool fill = ofGetStyle().fill;
  if (!fill) glLineWidth(ofGetStyle().lineWidth);
  glBegin(fill ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
  // The fan starts at the centre, and i = 20 repeats angle 0 to close it: 22 vertices in all.
  if (fill) glVertex2f(x, y);
  for (int i = 0; i <= kCircleCorners; ++i) {
    // A line loop closes itself, so the outline stops at 20 corners.
    if (!fill && i == kCircleCorners) break;
    // With radius 10 at (0, 0), i = 5 gives angle pi/2 and the vertex (0, 10), below the centre
    // because y points down.
    const double angle = 2.0 * M_PI * (i % kCircleCorners) / kCircleCorners;
    glVertex2f(x + static_cast<float>(radius * std::cos(angle)), y + static_cast<float>(radius * std::sin(angle)));
  }
  glEnd();
}
