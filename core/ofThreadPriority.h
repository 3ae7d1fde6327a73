#pragma once
// Scheduling of the program's own threads. On a machine with few cores a software renderer or
// a PNG encoder takes every cycle it can get; the threads that carry the performance (input,
// MIDI) must win against them. Each call applies to the calling thread only and falls back
// silently: a system that refuses a priority still runs the thread, only less promptly.

// For bulk work beside the performance: rendering, picture encoding.
void ofLowerThisThreadPriority();

// For the thread that delivers MIDI: realtime scheduling where the system permits it, else a
// better than normal share of the processor, else unchanged.
void ofRaiseThisThreadPriority();
