#include "ofInputMethod.h"

#include "ofRootWindowAtoms_x11.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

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
  const std::string wanted = "@server=" + name;
  for (Atom atom : ofRootWindowAtoms(display, "XIM_SERVERS")) {
    char* atomName = XGetAtomName(display, atom);
    const bool found = atomName && wanted == atomName;
    if (atomName) XFree(atomName);
    if (found) return true;
  }
  return false;
}

}  // namespace

bool ofCharactersMayComeLate() {
  const std::string name = requestedInputMethod();
  Display* display = glfwGetX11Display();
  return !name.empty() && display && serverAnnounced(display, name);
}
