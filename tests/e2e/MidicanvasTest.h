#pragma once
// Runs the real midicanvas program from outside, the way a performer meets it: in a private
// X server of the chosen size (or a compositor's Xwayland), against a private JACK server on
// which a receiving client with two inputs is registered before the program starts (so the
// program's port 0 is the receiver's in0 and its start port 1 is in1). Pointer and keys go in
// as the display's Desktop sends them (xdotool on the bare X server, XTest under a
// compositor); the tests look at screenshots, the MIDI the receiver got, the data folder, the
// console output and the exit status. Every wait has a time-out.
//
// The program runs as a copy in a scratch folder of its own, so its data folder (beside the
// executable) belongs to this test alone, and from another working folder, so a data folder
// found through the working folder would show. A failing test keeps its scratch folder
// (screenshot, console output) and names it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Compositor.h"
#include "InputMethod.h"
#include "JackReceiver.h"
#include "JackServer.h"
#include "Picture.h"
#include "StatusLine.h"
#include "VirtualDisplay.h"

using namespace std::chrono_literals;

struct Launch {
  int width = 1366;
  int height = 768;
  bool midiServer = true;  // false: no JACK server exists, until startMidiServer()
  bool inputMethod = false;  // IBus runs on the display and the program's environment names it
  // Standard output is a pipe that the test reads nothing from until closeConsole() (as
  // `midicanvas | head` after head has ended); standardOutput() is then empty.
  bool consoleIsAPipe = false;
  // The program runs under this compositor's Xwayland, not on a bare X server.
  std::optional<CompositorKind> compositor = std::nullopt;
  // Installed as a user installs for themselves: run from ~/.local/bin, with HOME naming a home
  // of the test's own (homeFolder()) and no XDG_CONFIG_HOME.
  bool installedByUser = false;
};

// How the program's window goes from outside it (XClient::destroy, XClient::killClientOf).
enum class WindowEnd { Destroyed, ClientKilled };

class MidicanvasTest : public ::testing::Test {
protected:
  static constexpr std::chrono::milliseconds kTimeout = 15s;

  void SetUp() override;
  void TearDown() override;

  // Starts the X server, the MIDI server and receiver, then the program; returns once the
  // program's window covers the screen, with that first screenshot in `firstScreen`.
  void launch(const Launch& launch = {});
  // The compositor the program runs under; only after launching with one.
  Compositor& compositor();
  // The program's process id; valid after launch().
  int programPid() const;

  std::string executableFolder() const { return scratch_ + "/bin"; }
  std::string dataFolder() const { return executableFolder() + "/data"; }
  std::string homeFolder() const { return scratch_ + "/home"; }
  int width() const { return display_->width(); }
  // For other X clients the test starts on the program's display.
  const std::string& displayName() const { return display_->name(); }
  int height() const { return display_->height(); }

  // xdotool with these arguments; a failure of xdotool fails the test.
  void xdotool(const std::vector<std::string>& args);
  void press(int x, int y, int button = 1);
  void moveTo(int x, int y);
  void release(int button = 1);
  void keys(const std::vector<std::string>& keyNames);

  Picture screen();
  // The first screenshot that meets the condition; nullopt (with a failure naming `what`)
  // after the time-out or when the program ended.
  std::optional<Picture> waitForScreen(const std::string& what, const std::function<bool(const Picture&)>& condition);
  std::optional<Picture> waitForStatus(const std::string& text);
  // True once the condition holds; false (with a failure naming `what`) after the time-out.
  bool waitUntil(const std::string& what, const std::function<bool()>& condition);

  // The messages received on the receiver's input 0 or 1, oldest first, as hex bytes "90 3C 64".
  std::vector<std::string> midiOn(int port) const;
  // Waits until the receiver holds at least `count` messages on both inputs together.
  bool waitForMidi(std::size_t count);

  std::string standardOutput() const;
  std::string standardError() const;
  // Waits until standard output holds this whole line.
  bool waitForOutputLine(const std::string& line);
  ExitStatus waitForExit();
  // Sends the program a signal, as kill(1) would.
  void signalProgram(int signal);
  // Kills the X server under the program.
  void killDisplay();
  // The program's window gone from outside it (another client destroys it; xkill).
  void endWindow(WindowEnd how);
  // Closes the reading end of the pipe of Launch::consoleIsAPipe.
  void closeConsole();

  JackServer& jack() { return *jack_; }
  // After a launch without a MIDI server: starts the server the program was told to use, with
  // the receiver's two inputs on it.
  void startMidiServer();
  // After jack().kill(): starts the server again under its name, with a new receiver on it.
  void restartMidiServer();
  // Full JACK name of the receiver's input 0 or 1.
  std::string receiverPort(int port) const { return receiver_->portName(port); }

  Picture firstScreen;

private:
  // Escape, then the exit; the destructor of the process kills only what is still running.
  void endProgram();

  std::string scratch_;
  std::string serverName_;
  std::unique_ptr<Desktop> display_;
  Compositor* compositor_ = nullptr;
  std::unique_ptr<InputMethod> inputMethod_;
  std::unique_ptr<JackServer> jack_;
  std::unique_ptr<JackReceiver> receiver_;
  std::unique_ptr<ChildProcess> program_;
  int consoleReader_ = -1;
};

// True when every pixel outside `except` has the colour.
bool allPixelsOutside(const Picture& picture, const Area& except, Rgb colour);
