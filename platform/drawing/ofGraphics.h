#pragma once
// Called on the event thread.
// Drawing in the current style (ofStyle.h), recorded for the render thread (ofRecorder.h).
// Coordinates are pixels of the current surface, origin top-left, y down. Every call returns
// at once: what it draws reaches the surface when the render thread replays it, in the order
// the calls were made.
#include "ofStyle.h"

// Viewport on the whole surface and a view with one unit a pixel. With topRowFirst the
// surface's first stored row is the top of the drawing (render targets), else the bottom (the
// window).
void ofSetupScreenView(int width, int height, bool topRowFirst);

// The surface later drawing goes to: a render target's id, or 0 for the window.
void ofSetDrawingSurface(unsigned int surface);
unsigned int ofGetDrawingSurface();

// Saves and restores the view.
void ofPushView();
void ofPopView();

// Clears colour and depth (and the unused stencil) of the current surface; colour on the 0-255 scale.
void ofClear(int r, int g, int b, int a = 255);

void ofDrawLine(float x1, float y1, float x2, float y2);

// A regular 20-gon with its first corner at angle 0; radius 0 draws nothing.
void ofDrawCircle(float x, float y, float radius);

// Holds the render thread up for that long when it gets there; for tests of a renderer that
// falls behind.
void ofStallRenderer(int milliseconds);
