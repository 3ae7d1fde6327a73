#pragma once
// An input method on a private X server, run the way a GNOME desktop runs it: a session bus of
// its own (dbus-daemon) and IBus with its XIM server (ibus-daemon --xim --panel=disable, GNOME
// Shell being the panel). Its settings and caches go to a scratch folder, so it neither reads
// nor changes the machine's. A program reaches it through environment(), as under GNOME.
#include <map>
#include <memory>
#include <string>

#include "ChildProcess.h"

class InputMethod {
public:
  // True when IBus and the session bus can be started (packages ibus and dbus-x11).
  static bool installed();

  // Starts the bus, then IBus, and returns once the XIM server has registered on the display.
  // Throws std::runtime_error when it does not within 20 s.
  InputMethod(const std::string& display, const std::string& scratchFolder);
  // Stops IBus (which ends its own helpers), then the bus, by their process ids.
  ~InputMethod();
  InputMethod(const InputMethod&) = delete;
  InputMethod& operator=(const InputMethod&) = delete;

  // What a program's environment holds for it to use the input method.
  std::map<std::string, std::string> environment() const { return {{"XMODIFIERS", "@im=ibus"}}; }

private:
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> ibus_;
};
