/*
 * Reads a root-window property as atoms: an empty list when the name has no atom yet, the read
 * fails, or the data is not 32-bit.
 */
#include "ofRootWindowAtoms_x11.h"

#include <X11/Xatom.h>

std::vector<Atom> ofRootWindowAtoms(Display* display, const char* property) {
  // True: a name no client has interned names no property, so nothing is created.
  const Atom name = XInternAtom(display, property, True);
  if (name == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), name, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &remaining, &data) != Success) {
    return {};
  }
  std::vector<Atom> atoms;
  // Xlib hands 32-bit properties back as longs, which Atom is.
  if (data && format == 32) {
    const Atom* listed = reinterpret_cast<const Atom*>(data);
    atoms.assign(listed, listed + count);
  }
  if (data) XFree(data);
  return atoms;
}
