#include "ofDisplayLoss.h"

// Windows' windows belong to the process itself: there is no connection to lose.
void ofOnDisplayLoss(void (*)()) {}
