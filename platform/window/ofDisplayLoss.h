#pragma once
// Called on the event thread; `endNow` runs there too.
// The display connection lost under the program (the X server ended, xkill). Xlib then ends
// the process from inside whichever of its calls found out; this is the program's one chance
// to end its sound first.

// `endNow` runs once, on the calling thread (the event thread), when a display connection is
// found lost there; the process then exits with status 1 and one line on standard error. Other
// threads that find theirs lost (the render thread's own connection) stop where they are and
// leave the end to the event thread, which finds its connection lost at its next wait. When
// `endNow` does not come back within a few seconds (a save waits for a read-back that the
// render thread will never make), the temporary files of saves in flight are removed and the
// process exits all the same.
void ofOnDisplayLoss(void (*endNow)());
