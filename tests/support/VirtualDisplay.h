#pragma once
// A private X server (Xvfb) on a display number of its own, with a black root window and no
// window manager, so the keyboard focus follows the pointer. xdotool moves the pointer and
// types; screenshots are of the whole screen (`xwd -root`).
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "Desktop.h"

class VirtualDisplay : public Desktop {
public:
  // Starts Xvfb at width x height x 24 and returns once it accepts clients. `scratchFolder`
  // receives the screenshots. Throws std::runtime_error when the server does not come up.
  VirtualDisplay(int width, int height, std::string scratchFolder);

  bool press(int x, int y, int button, std::string& error) override;
  bool moveTo(int x, int y, std::string& error) override;
  bool release(int button, std::string& error) override;
  bool keys(const std::vector<std::string>& keyNames, std::string& error) override;
  // The whole screen, whichever program's window is asked for.
  Picture screenshot(pid_t program) override;

  bool running() override { return server_->running(); }
  void kill() override;

private:
  std::unique_ptr<ChildProcess> server_;
};
