/*
 * Starts the program as a child, with its stamp file named in its environment and its output
 * captured under the stem. The constructor then holds until the window covers the screen and a tap
 * is heard as both a note on and a note off. Each failure goes through fail(), which kills the
 * child before throwing, and the destructor kills it on the other paths. end() reads the stamps
 * only when the program left a stamp file.
 */
#include "programSession.h"

#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Start-up at 3840x2160 under llvmpipe on a busy machine takes a few seconds; the first MIDI
// waits for the program's JACK port to join the server's graph.
constexpr auto kStartTimeout = 30s;
constexpr auto kTapAnswer = 1s;
// Ending waits for a picture still being encoded.
constexpr auto kEndTimeout = 30s;

std::string tailOf(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  constexpr std::size_t kTail = 600;
  return all.size() > kTail ? "..." + all.substr(all.size() - kTail) : all;
}

}  // namespace

ProgramSession::ProgramSession(const std::string& program, const std::string& scratchStem, XTestInjector& injector,
                               MidiLog& midi)
    : stem_(scratchStem), injector_(injector), midi_(midi) {
  // An old stamp file is removed first, so a file that end() finds can only come from this run.
  std::remove((stem_ + ".stamps").c_str());
  ChildOptions options;
  options.argv = {program};
  options.setVariables[kStampFileVariable] = stem_ + ".stamps";
  options.unsetVariables = {"WAYLAND_DISPLAY"};
  options.stdoutPath = stem_ + ".out";
  options.stderrPath = stem_ + ".err";
  child_ = std::make_unique<ChildProcess>(options);
  waitForWindow();
  tapUntilHeard();
}

ProgramSession::~ProgramSession() { child_->kill(); }

void ProgramSession::fail(const std::string& what) {
  child_->kill();
  const std::string err = tailOf(stem_ + ".err");
  throw std::runtime_error(what + (err.empty() ? "" : "; its standard error ends:\n" + err));
}

void ProgramSession::waitForWindow() {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!injector_.windowCoversScreen()) {
    if (!child_->running()) fail("the program ended before its window covered the screen");
    if (std::chrono::steady_clock::now() > deadline) fail("the program's window did not cover the screen within 30 s");
    std::this_thread::sleep_for(20ms);
  }
}

void ProgramSession::tapUntilHeard() {
  const int x = injector_.width() / 2, y = injector_.height() / 2;
  // From elsewhere first, so the program sees a real move to the tap's position.
  injector_.moveTo(x + 1, y + 1);
  injector_.moveTo(x, y);
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  for (;;) {
    const std::size_t mark = midi_.size();
    injector_.pressButton();
    // The button is released whether or not the note on came, so each attempt leaves it up.
    // Success needs both the note on and a note off after the same mark.
    const bool heard = midi_.waitFor(kNoteOn, 1, mark, kTapAnswer);
    injector_.releaseButton();
    if (heard && midi_.waitFor(kNoteOff, 1, mark, kTapAnswer)) break;
    if (!child_->running()) fail("the program ended before a tap played a note");
    if (std::chrono::steady_clock::now() > deadline) fail("no tap played a note at the receiver within 30 s");
  }
  // Whatever else the taps sent is not part of any measurement.
  std::this_thread::sleep_for(200ms);
  midi_.clear();
}

ProgramSession::Ending ProgramSession::end(Stamps& stamps) {
  injector_.tapKey(XK_Escape);
  const ExitStatus status = child_->waitForExit(kEndTimeout);
  if (status.timedOut) fail("the program did not end within 30 s of Escape");
  Ending ending;
  if (!status.exited || status.code != 0) ending.problem = status.describe();
  // A missing stamp file is the plain program's case and not an error; a file that cannot be
  // parsed is an error.
  if (!std::ifstream(stem_ + ".stamps")) return ending;
  std::string error;
  if (!readStamps(stem_ + ".stamps", stamps, error)) throw std::runtime_error(error);
  ending.stamped = true;
  return ending;
}
