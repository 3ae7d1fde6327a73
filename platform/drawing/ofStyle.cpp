/*
 * Keeps the current style and a stack of saved ones as globals; drawing calls read them through
 * ofGetStyle().
 */
#include "ofStyle.h"

#include <vector>

namespace {

ofStyle current;
std::vector<ofStyle> saved;

// Clamps rather than wraps, so 256 becomes 255, not 0.
unsigned char toByte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

ofStyle& ofGetStyle() { return current; }

void ofSetStyle(const ofStyle& style) { current = style; }

void ofPushStyle() { saved.push_back(current); }

void ofPopStyle() {
  // An unmatched pop keeps the current style.
  if (saved.empty()) return;
  current = saved.back();
  saved.pop_back();
}

void ofSetColor(int r, int g, int b, int a) {
  current.color = {toByte(r), toByte(g), toByte(b), toByte(a)};
}

void ofFill() { current.fill = true; }

void ofNoFill() { current.fill = false; }

void ofSetLineWidth(float width) { current.lineWidth = width; }
