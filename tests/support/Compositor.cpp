/*
 * Starts a headless Wayland compositor with its Xwayland in a private runtime folder and gives the
 * test the X display it serves. The constructor creates the folder, then runs the start routine
 * for the chosen kind. That routine launches the compositor (under mutter after a session bus of
 * its own) and waits for the log to name the X display. Only then does the constructor open the
 * test's own X client there. Pointer, keys and window lookups go through that client. The
 * destructor closes the client before stopping the compositor and bus, then deletes the folder.
 */
#include "Compositor.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// These set how long the compositor may take to name its display, how long each process gets to
// end after SIGTERM, how long a one-off tool may run, and how often the log is read while waiting.
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kToolTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// sway refuses to run as root.
constexpr const char* kSwayUser = "nobody";

// A missing or unreadable file yields "", which takeDisplayFromLog treats as "not ready yet".
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Window ids in the 0x form passed to xwd -id; for example 4194305 becomes "0x400001".
std::string hex(unsigned long value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

}  // namespace

// The final return is reached only by a value outside the three enumerators.
std::string nameOf(CompositorKind kind) {
  switch (kind) {
    case CompositorKind::Mutter: return "mutter";
    case CompositorKind::Weston: return "weston";
    case CompositorKind::Sway: return "sway";
  }
  return "";
}

Compositor::Compositor(CompositorKind kind, int width, int height, std::string scratchFolder)
    : Desktop(width, height, std::move(scratchFolder)), kind_(kind) {
  // In /tmp, which is private: the Wayland and IPC sockets in it need short paths.
  std::string pattern = "/tmp/midicanvas-runtime-XXXXXX";
  // mkdtemp replaces the XXXXXX of `pattern` in place, hence data(), and creates the folder with
  // owner-only access.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no runtime folder for the compositor");
  runtimeFolder_ = pattern;
  switch (kind) {
    case CompositorKind::Mutter: startMutter(); break;
    case CompositorKind::Weston: startWeston(); break;
    case CompositorKind::Sway: startSway(); break;
  }
  // Opened last: name_ is known by now and, under mutter, this user has been let in.
  client_ = std::make_unique<XClient>(name_);
}

// The client goes first, so its connection closes while the display still exists. bus_ is set only
// under mutter.
Compositor::~Compositor() {
  client_.reset();
  if (compositor_) compositor_->stop(kStopTimeout);
  if (bus_) bus_->stop(kStopTimeout);
  std::error_code ignored;
  fs::remove_all(runtimeFolder_, ignored);
}

void Compositor::startMutter() {
  // mutter wants a session bus; a private one, ended with the compositor.
  int fds[2];
  // Both ends are close-on-exec, so neither leaks into later children. passedFd makes the write
  // end descriptor 3 of dbus-daemon, which --print-address=3 writes its address to.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for dbus-daemon");
  ChildOptions bus;
  bus.argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + runtimeFolder_ + "/bus",
              "--print-address=3"};
  bus.passedFd = fds[1];
  bus.stderrPath = scratch_ + "/dbus.log";
  bus_ = std::make_unique<ChildProcess>(bus);
  // With the parent's copy of the write end closed, the read below sees end of file if dbus-daemon
  // exits without writing, and address stays empty.
  close(fds[1]);
  std::string address;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
  close(fds[0]);
  if (address.empty()) throw std::runtime_error("dbus-daemon gave no address (is dbus installed?)");

  ChildOptions options;
  options.argv = {"mutter", "--headless", "--wayland", "--virtual-monitor",
                  std::to_string(width_) + "x" + std::to_string(height_), "--wayland-display", "midicanvas-wayland"};
  options.setVariables = {{"XDG_RUNTIME_DIR", runtimeFolder_}, {"DBUS_SESSION_BUS_ADDRESS", address}};
  options.unsetVariables = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
  options.stdoutPath = scratch_ + "/compositor.log";
  options.stderrPath = scratch_ + "/compositor.log";
  compositor_ = std::make_unique<ChildProcess>(options);
  // The cookie file is looked for only after the log has named the display.
  takeDisplayFromLog("Using public X11 display ");
  // Its Xwayland (started on the first client) takes clients with the cookie mutter wrote.
  for (const auto& entry : fs::directory_iterator(runtimeFolder_)) {
    // rfind with position 0 is a starts-with test; if several files match, the one the listing
    // gives last is kept.
    if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) authority_ = entry.path().string();
  }
  if (authority_.empty()) throw std::runtime_error("mutter wrote no cookie for its Xwayland");
  letThisUserIn();
}

void Compositor::startWeston() {
  ChildOptions options;
  options.argv = {"weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland",
                  "--socket=midicanvas-wayland", "--idle-time=0", "--no-config",
                  "--width=" + std::to_string(width_), "--height=" + std::to_string(height_)};
  options.setVariables = {{"XDG_RUNTIME_DIR", runtimeFolder_}};
  options.unsetVariables = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
  options.stdoutPath = scratch_ + "/compositor.log";
  options.stderrPath = scratch_ + "/compositor.log";
  compositor_ = std::make_unique<ChildProcess>(options);
  // Each compositor announces its Xwayland with different wording, so each start routine passes
  // its own marker.
  takeDisplayFromLog("xserver listening on display ");
}

// Gives the runtime folder to kSwayUser and writes a config there, then starts sway through
// setpriv as that user. The display name reaches compositor.log from the config's exec line, which
// runs in sway's stdout. stderr goes to a separate file here, so nothing else is written into the
// log.
void Compositor::startSway() {
  const passwd* user = getpwnam(kSwayUser);
  if (!user) throw std::runtime_error(std::string("no user ") + kSwayUser + " to run sway as");
  // sway, running as kSwayUser, must create its sockets in this folder and also uses it as HOME
  // below.
  if (chown(runtimeFolder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
    throw std::runtime_error("cannot hand the runtime folder to " + std::string(kSwayUser));
  }
  // Once its Xwayland is up sway runs the config's exec lines with DISPLAY set: the last one
  // lets this process's user in and writes the display's name to the log.
  const std::string config = runtimeFolder_ + "/config";
  std::ofstream(config) << "output HEADLESS-1 resolution " << width_ << "x" << height_ << "\n"
                        << "xwayland enable\n"
                        // An activation request switches to the window's workspace, as a task
                        // switcher does (by default sway only marks a window there urgent).
                        << "focus_on_window_activation focus\n"
                        << "exec sh -c 'xhost +SI:localuser:" << getpwuid(getuid())->pw_name
                        << " && echo \"xwayland display $DISPLAY\"'\n";
  ChildOptions options;
  // --regid takes the numeric group from getpwnam, and --clear-groups drops this process's
  // supplementary groups.
  options.argv = {"setpriv", "--reuid=" + std::string(kSwayUser), "--regid=" + std::to_string(user->pw_gid),
                  "--clear-groups", "sway", "--config", config};
  options.setVariables = {{"XDG_RUNTIME_DIR", runtimeFolder_},
                          {"WLR_BACKENDS", "headless"},
                          {"WLR_LIBINPUT_NO_DEVICES", "1"},
                          {"WLR_RENDERER", "pixman"},
                          {"HOME", runtimeFolder_}};
  options.unsetVariables = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
  options.stdoutPath = scratch_ + "/compositor.log";
  options.stderrPath = scratch_ + "/compositor.err";
  compositor_ = std::make_unique<ChildProcess>(options);
  takeDisplayFromLog("xwayland display ");
}

// Rereads the whole log on each pass. The name is the run of ':' and digits right after `before`.
// It is taken only when some other character follows it, so a run still being written is not cut
// short, and only when it is at least two characters long. For example, "display :1\n" yields
// ":1", while a log that ends in ":1" waits for more.
void Compositor::takeDisplayFromLog(const std::string& before) {
  const std::string log = scratch_ + "/compositor.log";
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  for (;;) {
    const std::string text = readFile(log);
    const size_t at = text.find(before);
    if (at != std::string::npos) {
      const size_t from = at + before.size();
      const size_t to = text.find_first_not_of(":0123456789", from);
      if (to != std::string::npos && to > from + 1) {
        name_ = text.substr(from, to - from);
        return;
      }
    }
    // A compositor that has ended is reported at once instead of after the whole time-out.
    if (!compositor_->running()) {
      throw std::runtime_error(nameOf(kind_) + " ended before its Xwayland was ready (see " + log + ")");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error(nameOf(kind_) + " did not name its Xwayland display within 20 s (see " + log + ")");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Only mutter needs this. xhost runs with environment(), so it reaches Xwayland with mutter's
// cookie.
void Compositor::letThisUserIn() {
  ChildOptions options;
  options.argv = {"xhost", "+SI:localuser:" + std::string(getpwuid(getuid())->pw_name)};
  options.setVariables = environment();
  options.stdoutPath = scratch_ + "/xhost.log";
  options.stderrPath = scratch_ + "/xhost.log";
  const ExitStatus status = runToEnd(options, kToolTimeout);
  if (!status.exited || status.code != 0) throw std::runtime_error("xhost: " + status.describe());
}

void Compositor::takeFocusAway() {
  switch (kind_) {
    case CompositorKind::Mutter: client_->openOtherWindow(); return;
    case CompositorKind::Sway: swaymsg({"workspace", "number", "2"}); return;
    case CompositorKind::Weston: throw std::logic_error("headless weston has no keyboard focus to take");
  }
}

// The socket is found by its "sway-ipc." prefix in the runtime folder. swaymsg runs as kSwayUser
// because sway created the socket as that user. Without --regid it keeps this process's group.
void Compositor::swaymsg(const std::vector<std::string>& args) {
  std::string socket;
  for (const auto& entry : fs::directory_iterator(runtimeFolder_)) {
    if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) socket = entry.path().string();
  }
  if (socket.empty()) throw std::runtime_error("sway has no IPC socket in " + runtimeFolder_);
  ChildOptions options;
  options.argv = {"setpriv", "--reuid=" + std::string(kSwayUser), "--clear-groups", "swaymsg", "--socket", socket};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.stdoutPath = scratch_ + "/swaymsg.log";
  options.stderrPath = scratch_ + "/swaymsg.log";
  // A non-zero exit or a time-out becomes an exception whose message carries describe()'s text.
  const ExitStatus status = runToEnd(options, kToolTimeout);
  if (!status.exited || status.code != 0) throw std::runtime_error("swaymsg: " + status.describe());
}

// XAUTHORITY is added only when mutter's cookie was found; weston and sway get only DISPLAY.
std::map<std::string, std::string> Compositor::environment() const {
  std::map<std::string, std::string> variables = {{"DISPLAY", name_}};
  if (!authority_.empty()) variables["XAUTHORITY"] = authority_;
  return variables;
}

// The pointer moves first, so the button goes down at (x, y). These input methods return true and
// leave `error` untouched.
bool Compositor::press(int x, int y, int button, std::string&) {
  client_->moveTo(x, y);
  client_->button(button, true);
  return true;
}

bool Compositor::moveTo(int x, int y, std::string&) {
  client_->moveTo(x, y);
  return true;
}

bool Compositor::release(int button, std::string&) {
  client_->button(button, false);
  return true;
}

// Stops at the first name the keyboard map lacks; the keys before it have already been sent.
bool Compositor::keys(const std::vector<std::string>& keyNames, std::string& error) {
  for (const std::string& name : keyNames) {
    if (!client_->key(name)) {
      error = "no key " + name + " on the keyboard map";
      return false;
    }
  }
  return true;
}

// The window is found by the program's process id through the test's client, and only that window
// is dumped.
Picture Compositor::screenshot(pid_t program) {
  const Window window = client_->windowOf(program);
  if (window == None) throw std::runtime_error("the program has no window to read");
  return xwd({"-id", hex(window)});
}

// Kills only the compositor; the bus, if any, lasts until the destructor.
void Compositor::kill() { compositor_->kill(); }

// Under sway this is stdout only, since its stderr goes to compositor.err.
std::string Compositor::log() const { return readFile(scratch_ + "/compositor.log"); }
