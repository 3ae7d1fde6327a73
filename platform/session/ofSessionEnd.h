#pragma once
// Called on the event thread; `wake` runs on whichever thread learns of the end first.
// Ending the program from outside the window, the way Escape ends it: on Linux SIGTERM
// (logout, shutdown, kill), SIGHUP (the terminal that started it closed) and SIGINT (Ctrl+C
// there); on Windows the console's Ctrl+C, Ctrl+Break and close button, logoff and shutdown.
// The loop then ends as after Escape: the sounding note ends, saves in flight complete, the
// MIDI port closes, and the program exits with status 0.
//
// No code runs in signal context: the signals are blocked in every thread and taken by one
// watcher thread, which only sets a flag and wakes the loop. A second request while the program
// ends, or the end of the time the system gives (Windows' close, logoff and shutdown), ends it
// at once: the sounding notes end (ofEndAtOnce.h, a fifth of a second at most) and the temporary
// files of saves still in flight are removed first. The same signal again within half a second
// is the same request delivered twice (GNU timeout, a closing terminal), not a second one.
// SIGPIPE is ignored: a console that has gone stops being written to.

// Called by the entry point first of all, before any thread starts: threads made later keep
// the signals blocked, so only the watcher receives them.
void ofWatchSessionEnd();

// True once a signal or console event asked the program to end.
bool ofSessionEndRequested();

// `wake` runs on the watcher's thread when the end is asked for, so that a loop asleep in its
// event wait sees the request; an empty function stops that before the loop's window goes.
void ofSetSessionEndWaker(void (*wake)());

// The loop's ending is complete (the note ended, saves written, the port closed). Windows' close,
// logoff and shutdown wait for it, within the time the system gives.
void ofSessionEnded();

struct GLFWwindow;

// Windows tells a program that has windows of a logoff or shutdown through its windows, not
// through its console. `window` is watched for that: the loop is asked to end, and when the
// session ends while the loop is still in its event wait, `endNow` ends the program there, on
// the event thread, and the process exits with status 0. Elsewhere the session's end comes as
// a signal, and this does nothing.
void ofWatchWindowSessionEnd(GLFWwindow* window, void (*endNow)());
