// Cases for testMainTest.cpp to run through the shared test main, picked with --gtest_filter:
// one that fails with a note that JACK lost its MIDI, one that fails without, one that passes
// although a note was given, one that skips.
#include <gtest/gtest.h>

#include "LostMidi.h"

namespace {

const char* const kNote =
    "JACK lost MIDI: the JACK server reported 2 late cycle(s) (xruns) while this test ran, and drops what a late "
    "client wrote in them\n";

TEST(LostMidiCases, PassesWithANote) { keepLostMidiNote(kNote); }

TEST(LostMidiCases, FailsWithANote) {
  keepLostMidiNote(kNote);
  FAIL() << "the MIDI did not come";
}

TEST(LostMidiCases, FailsPlainly) { FAIL() << "a plain failure"; }

TEST(LostMidiCases, Skips) { GTEST_SKIP() << "nothing to check here"; }

}  // namespace
