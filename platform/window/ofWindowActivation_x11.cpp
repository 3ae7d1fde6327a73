#include "ofWindowActivation.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>

namespace {

// Whether the running window manager announces _NET_ACTIVE_WINDOW in _NET_SUPPORTED.
bool managerTakesActivation(Display* display, Atom activeWindow) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  if (supported == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &remaining, &data) != Success) {
    return false;
  }
  bool found = false;
  const Atom* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; data && format == 32 && i < count && !found; ++i) found = atoms[i] == activeWindow;
  if (data) XFree(data);
  return found;
}

struct PropertyOf {
  Window window;
  Atom property;
};

Bool isNotifyOf(Display*, XEvent* event, XPointer wanted) {
  const auto* of = reinterpret_cast<const PropertyOf*>(wanted);
  return event->type == PropertyNotify && event->xproperty.window == of->window &&
         event->xproperty.atom == of->property;
}

// The X server's time now: appending nothing to a property of the window makes the server
// send a PropertyNotify stamped with its time (GLFW selects those on its windows). The round
// trip of XSync has that event in the queue before it returns.
Time serverTime(Display* display, Window window) {
  PropertyOf of{window, XInternAtom(display, "_MIDICANVAS_TIMESTAMP", False)};
  XChangeProperty(display, window, of.property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XSync(display, False);
  XEvent event;
  if (!XCheckIfEvent(display, &event, isNotifyOf, reinterpret_cast<XPointer>(&of))) return CurrentTime;
  return event.xproperty.time;
}

}  // namespace

void ofActivateWindow(GLFWwindow* glfwWindow) {
  Display* display = glfwGetX11Display();
  const Window window = glfwGetX11Window(glfwWindow);
  const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  if (!managerTakesActivation(display, activeWindow)) {
    glfwFocusWindow(glfwWindow);
    return;
  }
  const Time now = serverTime(display, window);
  // Source 1: the application asks for itself.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = activeWindow;
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;
  event.xclient.data.l[1] = static_cast<long>(now);
  event.xclient.data.l[2] = None;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XFlush(display);
}
