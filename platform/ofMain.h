#pragma once
// Everything the application uses of our toolkit layer.
#include "ofBaseApp.h"
#include "ofBitmapFont.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofInput.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofStyle.h"
#include "ofWindow.h"
