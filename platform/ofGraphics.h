#pragma once
// Immediate drawing over OpenGL 2.1 fixed function, in the current style (ofStyle.h).
// Coordinates are pixels of the current surface, origin top-left, y down.
#include "ofStyle.h"

// The state every frame starts from: standard alpha blending, no depth test, no smoothing.
void ofSetupGraphicsDefaults();

// Viewport on the whole surface and a view with one unit a pixel. With topRowFirst the
// surface's first stored row is the top of the drawing (render targets); otherwise the
// window convention, where the first stored row is the bottom.
void ofSetupScreenView(int width, int height, bool topRowFirst);

// The surface later drawing goes to: a framebuffer object's name, or 0 for the window. The
// switch itself waits for the next drawing or read-back, because a software renderer finishes
// all pending drawing whenever the framebuffer changes: a pointer event that draws into the
// canvas and goes back to the window would pay that on every event instead of once a frame.
void ofSetDrawingSurface(unsigned int framebuffer);
unsigned int ofGetDrawingSurface();
// Makes the chosen surface the bound one; every drawing and read-back call does this first.
void ofBindDrawingSurface();

// Saves and restores the viewport and both matrices.
void ofPushView();
void ofPopView();

// Clears colour and depth (and the unused stencil) of the current surface; colour on the 0-255 scale.
void ofClear(int r, int g, int b, int a = 255);

void ofDrawLine(float x1, float y1, float x2, float y2);

// A regular 20-gon with its first corner at angle 0; radius 0 draws nothing.
void ofDrawCircle(float x, float y, float radius);
