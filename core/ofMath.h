#pragma once
// Value mapping and clamping, in single precision as the gesture mapping expects.

// out0 + (value - in0) / (in1 - in0) * (out1 - out0); out0 when the input range is empty
// (narrower than FLT_EPSILON). With clamp set the result stays between out0 and out1,
// whichever way round they are.
float ofMap(float value, float in0, float in1, float out0, float out1, bool clamp = false);

float ofClamp(float value, float lo, float hi);
