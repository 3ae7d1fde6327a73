/*
 * Linear remapping of a value from one range onto another, with optional clamping, and the clamp
 * it uses.
 */
#include "ofMath.h"

#include <cfloat>
#include <cmath>

float ofMap(float value, float in0, float in1, float out0, float out1, bool clamp) {
  if (std::fabs(in0 - in1) < FLT_EPSILON) return out0;
  // E.g. value 5 in 0..10 onto 100..200 gives 100 + 0.5 * 100 = 150.
  float out = out0 + (value - in0) / (in1 - in0) * (out1 - out0);
  if (clamp) {
    if (out1 < out0) {
      out = ofClamp(out, out1, out0);
    } else {
      out = ofClamp(out, out0, out1);
    }
  }
  return out;
}

float ofClamp(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}
