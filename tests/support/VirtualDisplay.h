#pragma once
// A private X server (Xvfb) on a display number of its own, with a black root window, and the
// outside tools that act on it: xdotool for the pointer and the keys, xwd for screenshots.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Picture.h"

class VirtualDisplay {
public:
  // Starts Xvfb at width x height x 24 and returns once it accepts clients. `scratchFolder`
  // receives the screenshots. Throws std::runtime_error when the server does not come up.
  VirtualDisplay(int width, int height, std::string scratchFolder);

  const std::string& name() const { return name_; }  // ":N", for DISPLAY
  int width() const { return width_; }
  int height() const { return height_; }

  // Runs `xdotool ARGS...` to its end; false (with the reason in `error`) when it failed.
  bool xdotool(const std::vector<std::string>& args, std::string& error);
  // The whole screen as `xwd -root` dumps it.
  Picture screenshot();
  // Kills the X server (SIGKILL) under its clients, as when it crashes.
  void kill();
  // The top-level window under the pointer, gone from outside its program: destroyed by
  // another client (its program's connection stays), or its client killed as xkill does (the
  // program's connection that made it goes, any other connection of the program stays).
  enum class WindowEnd { Destroyed, ClientKilled };
  void endWindowUnderPointer(WindowEnd how);
  bool running() { return server_->running(); }

private:
  int width_;
  int height_;
  std::string scratch_;
  std::string name_;
  std::unique_ptr<ChildProcess> server_;
};
