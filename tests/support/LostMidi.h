#pragma once
// Where a case's note that JACK lost its MIDI goes besides the failure it explains: the test
// main (TestMain.h) asks for it when the case ends, and counts a failed case with a note as lost
// to JACK, not as failed. JackReceiver::lateCyclesNote hands its note in; nothing else needs to.
// Thread-safe.
#include <string>

// Keeps the note for the case running now; a later note replaces it.
void keepLostMidiNote(const std::string& note);
// The note kept since the last call, "" if none; none is kept afterwards.
std::string takeLostMidiNote();
