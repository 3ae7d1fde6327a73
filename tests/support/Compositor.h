#pragma once
// A Wayland compositor of a desktop people run, headless, with its Xwayland for the program:
// GNOME's mutter, weston or sway. Input goes in through XTest; screenshots are of the
// program's window (`xwd -id`: `xwd -root` fails on a rootless Xwayland).
//
// The compositors take the first free display number and have no option to choose one: the
// process must run with a private /tmp and network namespace (usePrivateDisplayNumbers).
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "Desktop.h"
#include "XClient.h"

enum class CompositorKind { Mutter, Weston, Sway };

// "mutter", "weston", "sway": the program to start, and the name tests are listed under.
std::string nameOf(CompositorKind kind);

class Compositor : public Desktop {
public:
  // Starts the compositor with one monitor of width x height and returns once its Xwayland
  // takes clients; `scratchFolder` receives its log and the screenshots. Throws
  // std::runtime_error with the reason when it does not come up.
  Compositor(CompositorKind kind, int width, int height, std::string scratchFolder);
  ~Compositor() override;

  std::map<std::string, std::string> environment() const override;
  bool press(int x, int y, int button, std::string& error) override;
  bool moveTo(int x, int y, std::string& error) override;
  bool release(int button, std::string& error) override;
  bool keys(const std::vector<std::string>& keyNames, std::string& error) override;
  Picture screenshot(pid_t program) override;
  bool running() override { return compositor_->running(); }
  // What the compositor logged so far.
  std::string log() const;
  void kill() override;

  // The test's own client on the display, for the window's state and for activating a window.
  XClient& client() { return *client_; }
  // Takes the keyboard focus away from every window of the program, as a performer does who
  // turns to another program: under mutter another window opens and is activated; sway lets
  // no window take the focus from a full-screen one on its workspace, so it switches to
  // another workspace. Headless weston has no keyboard focus to take.
  void takeFocusAway();

private:
  void startMutter();
  void startWeston();
  void startSway();
  // Waits for a line of the compositor's log that holds `before` and then a display name
  // (":N"), and takes that name.
  void takeDisplayFromLog(const std::string& before);
  // Lets this process's user in without a cookie, so the test's own client needs none.
  void letThisUserIn();
  // Runs `swaymsg ARGS...` as sway's user, on sway's IPC socket.
  void swaymsg(const std::vector<std::string>& args);

  CompositorKind kind_;
  std::string runtimeFolder_;
  std::string authority_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> compositor_;
  std::unique_ptr<XClient> client_;
};
