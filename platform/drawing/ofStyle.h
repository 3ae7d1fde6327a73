#pragma once
// Called on the event thread; ofColor and ofStyle are plain values.
// The drawing style: current colour, fill mode, line width. It persists across frames and is
// saved and restored as a whole around drawing into a render target.

struct ofColor {
  unsigned char r = 255, g = 255, b = 255, a = 255;
};

struct ofStyle {
  ofColor color;       // opaque white at start
  bool fill = true;    // shapes filled
  float lineWidth = 1;
};

ofStyle& ofGetStyle();
void ofSetStyle(const ofStyle& style);
void ofPushStyle();
void ofPopStyle();

void ofSetColor(int r, int g, int b, int a = 255);
void ofFill();
void ofNoFill();
void ofSetLineWidth(float width);
