#include "ofInputMethod.h"

// Windows posts a key's character (WM_CHAR) from the same message that carries the key, also
// through an IME, so it is read in the same round.
bool ofCharactersMayComeLate() { return false; }
