#pragma once
// A test's own X client on the program's display: a performer's pointer and keys through
// XTest (never XWarpPointer, which crashes Xwayland under weston), the program's window as
// the window manager keeps it, and a window of the test's own that takes the focus away.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct WindowState {
  bool found = false;       // the program has a top-level window
  bool viewable = false;    // mapped, so its picture can be read
  bool minimised = false;   // WM_STATE IconicState
  bool fullScreen = false;  // _NET_WM_STATE_FULLSCREEN
  // The keys go to it: it holds the keyboard focus, or the focus follows the pointer (where
  // the compositor has no keyboard of its own to focus with) and the pointer is over it.
  bool focused = false;
  std::string describe() const;
};

class XClient {
public:
  // Connects to `displayName`; throws std::runtime_error when the server refuses.
  explicit XClient(const std::string& displayName);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  void moveTo(int x, int y);
  void button(int button, bool down);
  // "Escape", "ctrl+s": each key pressed in order, released in reverse; false for an
  // unknown key name or one the keyboard map lacks.
  bool key(const std::string& combination);

  // The program's window: the one that carries its process id in _NET_WM_PID; None when
  // it has none yet.
  Window windowOf(pid_t program);
  WindowState stateOf(pid_t program);

  // Maps a small window of the test's own and asks the window manager to activate it, as a
  // performer's click on another program would; returns it.
  Window openOtherWindow();
  // Asks the window manager to activate `window` as a task switcher does (Alt+Tab, a task bar).
  void activate(Window window);
  // A window gone from outside its program: destroyed by this client, while the program's own
  // connections stay; or its client killed as xkill does, which ends the connection that made
  // the window and leaves any other connection of that program.
  void destroy(Window window);
  void killClientOf(Window window);

private:
  void createOwnWindow();
  Time serverTime();
  bool pointerIsIn(Window window);
  Atom atom(const char* name);

  Display* display_;
  Window own_ = None;
};
