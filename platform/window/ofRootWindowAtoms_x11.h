#pragma once
// The atoms an X server's root window lists in a property (_NET_SUPPORTED, XIM_SERVERS):
// how the window manager and an input method announce what they offer.
// Called on the event thread, with GLFW's display.

#include <X11/Xlib.h>

#include <vector>

// Empty when the property is absent, not a list of atoms, or the display does not answer.
std::vector<Atom> ofRootWindowAtoms(Display* display, const char* property);
