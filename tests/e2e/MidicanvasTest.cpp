/*
 * Drives the real midicanvas executable end to end. SetUp copies the executable into a fresh
 * scratch folder; launch starts a virtual display or a compositor, optionally an input method and
 * a JACK server with a receiver, then the program with its output redirected, and waits until its
 * window covers the screen. The helpers pass pointer and key input through the display and poll
 * screenshots, received MIDI and output files until kTimeout, reporting failures with ADD_FAILURE
 * rather than aborting. TearDown ends the program before the console, receiver, server and display
 * it relies on, and keeps the scratch folder when the test failed.
 */
#include "MidicanvasTest.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "XClient.h"

namespace fs = std::filesystem;

namespace {

// A status text stays for 200 frames, and a frame takes 2 ms or more in Xvfb: at least 0.4 s,
// several screenshots long. The program is not held still while the screen is read: its MIDI
// calls wait for their answer with wall-clock time-outs, which a stopped process would miss.
constexpr auto kPollInterval = 20ms;

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every channel must be at least 200, so both white and a pale colour such as (255, 200, 200)
// count as light.
bool light(Rgb c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; }

}  // namespace

// Stops at the first pixel outside `except` that differs from `colour`; a picture with no pixels
// gives true.
bool allPixelsOutside(const Picture& picture, const Area& except, Rgb colour) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!except.contains(x, y) && picture.at(x, y) != colour) return false;
    }
  }
  return true;
}

void MidicanvasTest::SetUp() {
  // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed and then kept as
  // the folder's name.
  std::string pattern = (fs::temp_directory_path() / "midicanvas-e2e-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  scratch_ = pattern;
  fs::create_directory(executableFolder());
  // launch starts the program from this copy.
  fs::copy_file(MIDICANVAS_EXECUTABLE, executableFolder() + "/midicanvas");
}

void MidicanvasTest::TearDown() {
  // The program is ended first, while the display it needs for the Escape key is still running.
  endProgram();
  program_.reset();
  closeConsole();
  // The receiver's note on late cycles is printed only when the test failed, and before the
  // receiver is destroyed.
  if (HasFailure() && receiver_) std::fputs(receiver_->lateCyclesNote().c_str(), stdout);
  receiver_.reset();
  jack_.reset();
  inputMethod_.reset();
  display_.reset();
  if (HasFailure()) {
    std::printf("kept for a look: %s (screen.xwd is the last screenshot; stdout.txt, stderr.txt)\n", scratch_.c_str());
    return;
  }
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

void MidicanvasTest::endProgram() {
  // Returns without acting when there is no program to end or the display is already gone, since
  // Escape can only be sent through a running display.
  if (!program_ || !program_->running() || !display_->running()) return;
  // Ended as a performer ends it, its JACK client leaves the server at once. A killed client
  // would hold up a synchronous server, and every client still on it, until the server gives
  // up on it.
  std::string error;
  // Putting the pointer in the bottom-right corner keeps the keyboard focus on the window, so that
  // Escape reaches the program.
  moveTo(width() - 1, height() - 1);
  if (display_->keys({"Escape"}, error)) program_->waitForExit(kTimeout);
}

void MidicanvasTest::launch(const Launch& launch) {
  // display_ owns the compositor, while compositor_ is a non-owning pointer to it that
  // compositor() returns.
  if (launch.compositor) {
    auto compositor = std::make_unique<Compositor>(*launch.compositor, launch.width, launch.height, scratch_);
    compositor_ = compositor.get();
    display_ = std::move(compositor);
  } else {
    display_ = std::make_unique<VirtualDisplay>(launch.width, launch.height, scratch_);
  }
  if (launch.inputMethod) inputMethod_ = std::make_unique<InputMethod>(display_->name(), scratch_);
  // A name is chosen even when no server starts now, so the program's environment already names
  // the server that startMidiServer may start later.
  serverName_ = JackServer::uniqueName(launch.midiServer ? "mc-e2e" : "mc-e2e-later");
  if (launch.midiServer) startMidiServer();
  ChildOptions options;
  options.argv = {executableFolder() + "/midicanvas"};
  // The display's own wins: a compositor's runtime folder holds its sockets.
  options.setVariables = display_->environment();
  options.setVariables.merge(JackServer::clientEnvironment(serverName_));
  options.unsetVariables = {"WAYLAND_DISPLAY", "XMODIFIERS"};
  // HOME points at the test's home folder and XDG_CONFIG_HOME is unset, so the program's
  // configuration folder follows that HOME under the XDG defaults.
  if (launch.installedByUser) {
    const std::string installed = homeFolder() + "/.local/bin";
    fs::create_directories(installed);
    fs::copy_file(executableFolder() + "/midicanvas", installed + "/midicanvas");
    options.argv = {installed + "/midicanvas"};
    options.setVariables["HOME"] = homeFolder();
    options.unsetVariables.push_back("XDG_CONFIG_HOME");
  }
  // Merged last, the input method's variables cannot override those of the display or of JACK.
  if (inputMethod_) options.setVariables.merge(inputMethod_->environment());
  options.workingFolder = scratch_;
  options.stdoutPath = scratch_ + "/stdout.txt";
  if (launch.consoleIsAPipe) {
    const std::string pipe = scratch_ + "/stdout.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open for reading first, so that the program's open for writing does not wait.
    consoleReader_ = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(consoleReader_, 0);
    options.stdoutPath = pipe;
  }
  options.stderrPath = scratch_ + "/stderr.txt";
  program_ = std::make_unique<ChildProcess>(options);

  // The window counts as shown once all four corners of a screenshot are light; that first
  // screenshot is kept in firstScreen.
  const auto shown = waitForScreen("the program's window over the whole screen", [](const Picture& p) {
    return light(p.at(0, 0)) && light(p.at(p.width - 1, 0)) && light(p.at(0, p.height - 1)) &&
           light(p.at(p.width - 1, p.height - 1));
  });
  ASSERT_TRUE(shown);
  firstScreen = *shown;
  // Without a window manager the keyboard focus follows the pointer: keep it over the window.
  moveTo(width() - 1, height() - 1);
}

void MidicanvasTest::startMidiServer() {
  jack_ = std::make_unique<JackServer>(serverName_);
  receiver_ = std::make_unique<JackReceiver>(jack_->name(), "e2e");
}

void MidicanvasTest::restartMidiServer() {
  // libjack tells one server from another by name only: this process's client of the dead one
  // goes first.
  receiver_.reset();
  // The new receiver replaces the old one along with its recorded events.
  jack_->restart();
  receiver_ = std::make_unique<JackReceiver>(jack_->name(), "e2e");
}

// This helper and the input helpers below record a failure and let the test go on, instead of
// returning from it.
void MidicanvasTest::xdotool(const std::vector<std::string>& args) {
  std::string error;
  if (!display_->xdotool(args, error)) ADD_FAILURE() << error;
}

void MidicanvasTest::press(int x, int y, int button) {
  std::string error;
  if (!display_->press(x, y, button, error)) ADD_FAILURE() << error;
}

void MidicanvasTest::moveTo(int x, int y) {
  std::string error;
  if (!display_->moveTo(x, y, error)) ADD_FAILURE() << error;
}

void MidicanvasTest::release(int button) {
  std::string error;
  if (!display_->release(button, error)) ADD_FAILURE() << error;
}

void MidicanvasTest::keys(const std::vector<std::string>& keyNames) {
  std::string error;
  if (!display_->keys(keyNames, error)) ADD_FAILURE() << error;
}

// May throw std::runtime_error when the window cannot be read; waitForScreen catches that and
// keeps polling.
Picture MidicanvasTest::screen() { return display_->screenshot(program_->pid()); }

Compositor& MidicanvasTest::compositor() {
  if (!compositor_) throw std::logic_error("the program was launched without a compositor");
  return *compositor_;
}

std::optional<Picture> MidicanvasTest::waitForScreen(const std::string& what,
                                                     const std::function<bool(const Picture&)>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  // Under a compositor the window can be read only while it is mapped.
  std::string unreadable;
  // Each round takes a screenshot before checking that the program runs and that time is left, so
  // a matching screenshot wins even in the last round; unreadable holds only the latest round's
  // failure.
  for (;;) {
    try {
      Picture shot = screen();
      if (condition(shot)) return shot;
      unreadable.clear();
    } catch (const std::runtime_error& e) {
      unreadable = e.what();
    }
    if (!program_->running()) {
      // waitForExit(0ms) collects the exit status without waiting, since the program has already
      // ended.
      ADD_FAILURE() << "the program ended (" << program_->waitForExit(0ms).describe() << ") before the screen showed "
                    << what << "; its standard error:\n"
                    << standardError();
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the screen did not show " << what << " within " << kTimeout.count() << " ms"
                    << (unreadable.empty() ? "" : " (the last screenshot failed: " + unreadable + ")");
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool MidicanvasTest::waitUntil(const std::string& what, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  // The condition is checked before the deadline, so one that already holds returns true without
  // sleeping.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "no " << what << " within " << kTimeout.count() << " ms";
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

std::optional<Picture> MidicanvasTest::waitForStatus(const std::string& text) {
  auto shot = waitForScreen("the status text \"" + text + "\"",
                            [&](const Picture& p) { return statusLineMismatch(p, text).empty(); });
  return shot;
}

std::vector<std::string> MidicanvasTest::midiOn(int port) const {
  std::vector<std::string> messages;
  // Keeps arrival order and writes each message's bytes as hex text.
  for (const ReceivedEvent& event : receiver_->events()) {
    if (event.port == port) messages.push_back(hexBytes(event.bytes));
  }
  return messages;
}

bool MidicanvasTest::waitForMidi(std::size_t count) {
  if (receiver_->waitForEvents(count, kTimeout)) return true;
  // Lists what did arrive on both ports, together with the program's standard error, so that a
  // short count can be traced.
  ADD_FAILURE() << "fewer than " << count << " MIDI messages arrived: on port 1 " << ::testing::PrintToString(midiOn(1))
                << ", on port 0 " << ::testing::PrintToString(midiOn(0)) << "; the program's standard error:\n"
                << standardError();
  return false;
}

std::string MidicanvasTest::standardOutput() const { return readFile(scratch_ + "/stdout.txt"); }

std::string MidicanvasTest::standardError() const { return readFile(scratch_ + "/stderr.txt"); }

bool MidicanvasTest::waitForOutputLine(const std::string& line) {
  return waitUntil("line \"" + line + "\" on standard output",
                   [&] { return ("\n" + standardOutput()).find("\n" + line + "\n") != std::string::npos; });
}

ExitStatus MidicanvasTest::waitForExit() { return program_->waitForExit(kTimeout); }

void MidicanvasTest::signalProgram(int signal) {
  // Once reaped the id is -1, which kill(2) would take as every process.
  if (program_->pid() > 0) ::kill(program_->pid(), signal);
}

int MidicanvasTest::programPid() const { return program_->pid(); }

void MidicanvasTest::killDisplay() { display_->kill(); }

void MidicanvasTest::endWindow(WindowEnd how) {
  XClient client(displayName());
  // The window is looked up by the program's process id, so this works only while the program
  // still has a window.
  const Window window = client.windowOf(programPid());
  ASSERT_NE(window, static_cast<Window>(None)) << "the program has no window to end";
  // Destroyed destroys the window itself; any other WindowEnd kills the X client that owns it.
  if (how == WindowEnd::Destroyed) {
    client.destroy(window);
  } else {
    client.killClientOf(window);
  }
}

void MidicanvasTest::closeConsole() {
  if (consoleReader_ < 0) return;
  close(consoleReader_);
  // Resetting to -1 means a second call, such as the one in TearDown, does nothing.
  consoleReader_ = -1;
}
