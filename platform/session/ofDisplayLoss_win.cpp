#include "ofDisplayLoss.h"

#include <cstdlib>

// Windows' windows belong to the process itself: there is no connection to lose.
void ofOnDisplayLoss(void (*)(), void (*)()) {}

bool ofDisplayLost() { return false; }

void ofEndOnLostDisplay() { std::_Exit(1); }
