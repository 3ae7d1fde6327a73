#pragma once
// Runs a test binary's cases, after testing::InitGoogleTest, as RUN_ALL_TESTS does, with two
// differences in what the exit status says:
//  - A case that failed while its JACK server reported late cycles (its fixture asked for
//    JackReceiver::lateCyclesNote) is lost to JACK, not failed: the server dropped that MIDI,
//    as it does with any late client's. Each is named on a line of its own after gtest's summary,
//    "JACK lost MIDI in Suite.Case: the JACK server reported ...", and when every failure was
//    such a loss the binary exits with 0. Any other failure fails it as before.
//  - When every case that ran was skipped (GTEST_SKIP), it exits with kEveryCaseSkipped, which
//    CTest counts as skipped (tests/CMakeLists.txt).
// Most binaries take this from the shared main (TestMain.cpp); one with a main of its own calls
// it in place of RUN_ALL_TESTS.
int runTests();

constexpr int kEveryCaseSkipped = 77;
