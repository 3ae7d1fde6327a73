/*
 * Starts a private session bus and an IBus daemon with its XIM server on a given X display, with
 * all their files under the scratch folder. It then polls the root window until the server has
 * announced itself. The destructor stops IBus before the bus it talks over.
 */
#include "InputMethod.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(10);

// An XIM server announces itself in the root window's XIM_SERVERS property.
bool registered(const std::string& display, const std::string& folder) {
  // Each poll overwrites xim-servers.txt. The check succeeds only when xprop exits 0 and the
  // property names an ibus server.
  ChildOptions xprop;
  xprop.argv = {"xprop", "-display", display, "-root", "XIM_SERVERS"};
  xprop.stdoutPath = folder + "/xim-servers.txt";
  const ExitStatus status = runToEnd(xprop, std::chrono::seconds(10));
  std::ifstream in(xprop.stdoutPath);
  std::ostringstream text;
  text << in.rdbuf();
  return status.exited && status.code == 0 && text.str().find("@server=ibus") != std::string::npos;
}

}  // namespace

// Both daemons are needed, because IBus talks over the session bus started beside it.
bool InputMethod::installed() { return ::installed("ibus-daemon") && ::installed("dbus-daemon"); }

InputMethod::InputMethod(const std::string& display, const std::string& scratchFolder) {
  const std::string folder = scratchFolder + "/input-method";
  fs::create_directories(folder + "/runtime");
  // The XDG base directory rules require a runtime folder that only its owner can use.
  fs::permissions(folder + "/runtime", fs::perms::owner_all);
  // The address is chosen here and not read back, so the bus and IBus are given the same path;
  // IBus is not held back until the bus is up.
  const std::string address = "unix:path=" + folder + "/bus";

  ChildOptions bus;
  bus.argv = {"dbus-daemon", "--session", "--nofork", "--address=" + address};
  bus.stderrPath = folder + "/dbus.log";
  bus_ = std::make_unique<ChildProcess>(bus);

  ChildOptions ibus;
  ibus.argv = {"ibus-daemon", "--xim", "--panel=disable", "--emoji-extension=disable"};
  ibus.setVariables = {{"DISPLAY", display},
                       {"DBUS_SESSION_BUS_ADDRESS", address},
                       {"XDG_CONFIG_HOME", folder + "/config"},
                       {"XDG_CACHE_HOME", folder + "/cache"},
                       {"XDG_RUNTIME_DIR", folder + "/runtime"}};
  ibus.stderrPath = folder + "/ibus.log";
  ibus_ = std::make_unique<ChildProcess>(ibus);

  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  // Polls every 100 ms. An IBus that has already ended is reported at once instead of after the 20
  // s.
  while (!registered(display, folder)) {
    if (!ibus_->running()) throw std::runtime_error("ibus-daemon ended at its start (see " + folder + "/ibus.log)");
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("IBus's XIM server did not register on the display within 20 s (see " + folder +
                               "/ibus.log)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

InputMethod::~InputMethod() {
  // IBus is stopped first, while the bus it uses still runs.
  ibus_->stop(kStopTimeout);
  bus_->stop(kStopTimeout);
}
