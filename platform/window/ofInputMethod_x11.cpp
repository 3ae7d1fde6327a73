#include "ofInputMethod.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>

#include <cstdlib>
#include <string>

namespace {

// The input method XMODIFIERS asks for ("@im=ibus" gives "ibus"); "" for none.
std::string requestedInputMethod() {
  const char* modifiers = std::getenv("XMODIFIERS");
  if (!modifiers) return "";
  const std::string text = modifiers;
  const std::string key = "@im=";
  const size_t start = text.find(key);
  if (start == std::string::npos) return "";
  const size_t from = start + key.size();
  const std::string name = text.substr(from, text.find('@', from) - from);
  // Xlib's own names for "no server": it then composes locally, within the round.
  return name == "none" || name == "local" ? "" : name;
}

// Xlib reaches the server only when it has announced itself in the root window's
// XIM_SERVERS; otherwise it falls back to composing locally.
bool serverAnnounced(Display* display, const std::string& name) {
  const Atom servers = XInternAtom(display, "XIM_SERVERS", True);
  if (servers == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), servers, 0, 1024, False, XA_ATOM, &type, &format,
                         &count, &remaining, &data) != Success) {
    return false;
  }
  const std::string wanted = "@server=" + name;
  bool found = false;
  const Atom* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; data && format == 32 && i < count && !found; ++i) {
    char* atomName = XGetAtomName(display, atoms[i]);
    found = atomName && wanted == atomName;
    if (atomName) XFree(atomName);
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

bool ofCharactersMayComeLate() {
  const std::string name = requestedInputMethod();
  Display* display = glfwGetX11Display();
  return !name.empty() && display && serverAnnounced(display, name);
}
