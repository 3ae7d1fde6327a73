#pragma once
// Any thread.
// What must still happen when the program ends at once, past its orderly end (a second request
// to end, a display lost while the loop cannot end in order): the parts that hold something the
// world outside would miss register a step here (the MIDI output ends the notes it sounds), and
// whoever ends at once runs them all, within one short bound, before the process goes.
#include <chrono>
#include <functional>

// Given the time by which it must have returned.
using ofEndAtOnceStep = std::function<void(std::chrono::steady_clock::time_point deadline)>;

// Registers `step` until ofRemoveEndAtOnceStep is called with the number returned.
int ofAddEndAtOnceStep(ofEndAtOnceStep step);
void ofRemoveEndAtOnceStep(int id);

// Runs every step registered, one after the other, all with the deadline `bound` from now.
void ofRunEndAtOnceSteps(std::chrono::milliseconds bound);
