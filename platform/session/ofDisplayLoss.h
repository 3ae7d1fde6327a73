#pragma once
// ofOnDisplayLoss, ofDisplayLost and ofEndOnLostDisplay on the event thread; what they set up
// runs on whichever thread finds the display lost.
// The display lost under the program: the X server ended, xkill, the window destroyed by
// another client. Xlib ends the process from inside whichever of its calls found a connection
// lost (and, by default, on any error of the protocol); this is the program's chance to end its
// sound first, on any thread and at any moment, its own end included.
//
// The first thread to find it says so in one line on standard error, and from then on the
// process ends within a few seconds whatever else happens: when the end has not come by then (a
// save waits for a read-back that the render thread will never make), the sounding notes end
// (ofEndAtOnce.h), the temporary files of saves in flight are removed, and the process exits.

// On the event thread, `endNow` runs where the loss is found and the process then exits with
// status 1. Any other thread (the renderer's, on its own connection) runs `lostElsewhere` and
// stops there for good; the event thread learns of it from ofDisplayLost, at its next wait or
// on its way out, and ends with ofEndOnLostDisplay.
void ofOnDisplayLoss(void (*endNow)(), void (*lostElsewhere)());

// True once a thread has found the display lost.
bool ofDisplayLost();

// The end on the event thread of a loss found elsewhere: `endNow`, then status 1.
[[noreturn]] void ofEndOnLostDisplay();

// X11 only: on this connection (the renderer's own) an error that says the window drawn into
// is gone (destroyed under it) is taken as the display lost, never as Xlib's exit(); other
// errors go to the handler in place, as before.
struct _XDisplay;
void ofTakeErrorsAsDisplayLoss(_XDisplay* display);
