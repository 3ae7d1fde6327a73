/*
 * Drives a display through an Xlib connection that must offer XTest. Pointer and key input are
 * faked through XTest, and the input calls end in XSync. The program's window is found by walking
 * the tree from the root for a matching _NET_WM_PID. WindowState is read from the window's
 * attributes, WM_STATE, _NET_WM_STATE and the input focus. A window of the test's own, made on
 * first need, supplies server timestamps through its PropertyNotify events, and openOtherWindow
 * maps and activates it.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

// The 32-bit items of a window's property, none when it has no such property.
std::vector<unsigned long> propertyOf(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  // Asks for up to 1024 32-bit items without deleting the property. Xlib returns format-32 data as
  // an array of longs, so the items are copied as unsigned long. A missing property, another type
  // or another format yields no items.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &remaining,
                         &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// The first window under `top` (itself included) for which `wanted` holds.
Window findWindow(Display* display, Window top, const std::function<bool(Window)>& wanted) {
  if (wanted(top)) return top;
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, top, &root, &parent, &children, &count)) return None;
  Window found = None;
  // Depth-first, with a parent checked before its children; the search stops at the first match.
  for (unsigned int i = 0; i < count && found == None; ++i) found = findWindow(display, children[i], wanted);
  if (children) XFree(children);
  return found;
}

// The XPointer carries the address of the window whose PropertyNotify is wanted.
Bool isNotifyOf(Display*, XEvent* event, XPointer window) {
  return event->type == PropertyNotify && event->xproperty.window == *reinterpret_cast<Window*>(window);
}

}  // namespace

std::string WindowState::describe() const {
  if (!found) return "no window";
  std::ostringstream text;
  text << (viewable ? "viewable" : "not viewable") << ", " << (minimised ? "minimised" : "not minimised") << ", "
       << (fullScreen ? "full-screen" : "not full-screen") << ", " << (focused ? "focused" : "not focused");
  return text.str();
}

XClient::XClient(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
  if (!display_) throw std::runtime_error("cannot connect to the X server " + displayName);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    // The destructor does not run when the constructor throws, so the connection is closed here.
    XCloseDisplay(display_);
    throw std::runtime_error("the X server " + displayName + " has no XTest");
  }
}

XClient::~XClient() { XCloseDisplay(display_); }

Atom XClient::atom(const char* name) { return XInternAtom(display_, name, False); }

void XClient::moveTo(int x, int y) {
  // Screen -1 is the screen the pointer is on. XSync returns only after the server has handled the
  // event, so a test's next check sees its effect.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
}

void XClient::button(int button, bool down) {
  XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), down ? True : False, CurrentTime);
  XSync(display_, False);
}

bool XClient::key(const std::string& combination) {
  std::vector<KeyCode> codes;
  std::istringstream names(combination);
  // "ctrl+s" splits into Control_L and s, pressed in that order and released s first. An unknown
  // name returns false before any event is sent.
  for (std::string name; std::getline(names, name, '+');) {
    if (name == "ctrl") name = "Control_L";
    if (name == "shift") name = "Shift_L";
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display_, *code, False, CurrentTime);
  XSync(display_, False);
  return true;
}

Window XClient::windowOf(pid_t program) {
  const Atom pid = atom("_NET_WM_PID");
  return findWindow(display_, DefaultRootWindow(display_), [&](Window window) {
    const auto items = propertyOf(display_, window, pid, XA_CARDINAL);
    // Only the first item of _NET_WM_PID is compared; a window without the property never matches.
    return !items.empty() && items[0] == static_cast<unsigned long>(program);
  });
}

WindowState XClient::stateOf(pid_t program) {
  WindowState state;
  const Window window = windowOf(program);
  // With no window every field stays false, and describe() says "no window".
  if (window == None) return state;
  state.found = true;
  XWindowAttributes attributes;
  state.viewable = XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  const Atom wmState = atom("WM_STATE");
  // WM_STATE is read with WM_STATE as its type; its first item is the state.
  const auto icccm = propertyOf(display_, window, wmState, wmState);
  state.minimised = !icccm.empty() && icccm[0] == IconicState;
  const Atom fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
  for (unsigned long item : propertyOf(display_, window, atom("_NET_WM_STATE"), XA_ATOM)) {
    if (item == fullScreen) state.fullScreen = true;
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // Under PointerRoot focus the keys go to whatever is under the pointer, so a pointer inside the
  // window counts as focus.
  state.focused = focus == window || (focus == PointerRoot && pointerIsIn(window));
  return state;
}

bool XClient::pointerIsIn(Window window) {
  Window root = None, child = None;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
    return false;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  Window ignored = None;
  int left = 0, top = 0;
  XTranslateCoordinates(display_, window, root, 0, 0, &left, &top, &ignored);
  // Example: a window whose origin translates to (100, 50) and that is 300 by 200 holds the
  // pointer for root x from 100 to 399 and y from 50 to 249; the border lies outside.
  return rootX >= left && rootX < left + attributes.width && rootY >= top && rootY < top + attributes.height;
}

// What a well-behaved client stamps its requests with: the server's time, read from the
// PropertyNotify of an empty append to a property of the test's own window.
Time XClient::serverTime() {
  if (own_ == None) createOwnWindow();
  const Atom stamp = atom("_MIDICANVAS_TEST_TIMESTAMP");
  // Appending zero bytes changes nothing but still makes the server send a PropertyNotify stamped
  // with its time. XSync ensures that event is queued before XCheckIfEvent looks without blocking;
  // when no such event is found, the result is CurrentTime.
  XChangeProperty(display_, own_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XSync(display_, False);
  XEvent event;
  if (!XCheckIfEvent(display_, &event, isNotifyOf, reinterpret_cast<XPointer>(&own_))) return CurrentTime;
  return event.xproperty.time;
}

// Made only once the program's window is open: GNOME's trouble was with the first X window of
// the session, which must be the program's.
void XClient::createOwnWindow() {
  const Window root = DefaultRootWindow(display_);
  // The window stays unmapped until openOtherWindow. PropertyChangeMask lets serverTime receive
  // its notifies.
  own_ = XCreateSimpleWindow(display_, root, 0, 0, 300, 200, 0, 0, WhitePixel(display_, DefaultScreen(display_)));
  XSelectInput(display_, own_, PropertyChangeMask);
}

Window XClient::openOtherWindow() {
  if (own_ == None) createOwnWindow();
  // Synced before the activation request, so the window manager has the map first.
  XMapRaised(display_, own_);
  XSync(display_, False);
  activate(own_);
  return own_;
}

void XClient::activate(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // a pager or task switcher, on the performer's behalf
  // The request's timestamp. The currently active window, data.l[2], stays 0 from the zeroed
  // event.
  event.xclient.data.l[1] = static_cast<long>(serverTime());
  // Sent to the root with both substructure masks, as EWMH asks for client messages to the window
  // manager.
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XSync(display_, False);
}

void XClient::destroy(Window window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void XClient::killClientOf(Window window) {
  XKillClient(display_, window);
  XSync(display_, False);
}
