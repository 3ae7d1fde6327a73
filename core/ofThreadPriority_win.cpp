#include "ofThreadPriority.h"

#include <windows.h>

// Windows has no realtime class for one thread of an ordinary process; the highest priority
// of the normal class is what the MIDI thread can have.
void ofLowerThisThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

void ofRaiseThisThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST); }
