#include "TestDisplay.h"

// Wine draws on the X server that the Windows test stage starts at the test screen's size.
void useTestDisplay() {}
