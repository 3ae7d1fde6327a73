#pragma once
// Called on the event thread (ofLog.h and ofMath.h: any thread).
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
