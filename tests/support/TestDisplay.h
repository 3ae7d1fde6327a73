#pragma once
// The test binary's own X server, so that every window a test opens has the same size on any
// machine, whatever display the test run was given.
constexpr int kTestScreenWidth = 1366;
constexpr int kTestScreenHeight = 768;

// Starts an Xvfb of kTestScreenWidth x kTestScreenHeight on first use and points DISPLAY at
// it for the rest of the process (and the programs it starts, such as xdotool). It ends with
// the process. Under Wine the test stage's own X server, of that size, is the display.
void useTestDisplay();
