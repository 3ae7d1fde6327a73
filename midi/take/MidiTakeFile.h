#pragma once
// Any thread (the saving thread writes the take's file).
// How a take (MidiTake.h) becomes a Standard MIDI File (written by MidiFileWriter.h): one track
// per port, in the order the take first sounds them. Parts that follow one another directly
// play on without a break; between others every held note ends and starts again with what the
// later part opens with. A note still held at the take's end ends there: no note hangs in a
// file.
#include <vector>

#include "MidiTake.h"
#include "ofByteSink.h"

// The take as a Standard MIDI File, written as it is made; nothing for an empty take.
void writeMidiFileOf(const MidiTake& take, ofByteSink& out);
// The same file in memory.
std::vector<unsigned char> midiFileOf(const MidiTake& take);
