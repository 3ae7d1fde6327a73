#pragma once
// One run of a program under test against the rig's X and JACK servers. The constructor returns
// once the program's window covers the screen and a tap in its middle plays a note at the
// receiver, so every MIDI path is open before anything is measured; end() closes it with
// Escape, as a performer does. A stamping program finds the file for its stamps in its
// environment (stampLog.h); the program as it ships runs as it is.
#include <sys/types.h>

#include <memory>
#include <string>

#include "ChildProcess.h"
#include "midiLog.h"
#include "stampLog.h"
#include "xtestInjector.h"

class ProgramSession {
public:
  // `scratchStem` names the program's stamp file and its standard output and error
  // (STEM.stamps, STEM.out, STEM.err). Throws std::runtime_error saying what did not happen,
  // with the end of the program's standard error.
  ProgramSession(const std::string& program, const std::string& scratchStem, XTestInjector& injector, MidiLog& midi);
  // Kills the program if it still runs.
  ~ProgramSession();

  pid_t pid() const { return child_->pid(); }

  struct Ending {
    bool stamped = false;  // the program wrote stamps (the plain program writes none)
    std::string problem;   // how it ended when that was not a clean exit: "killed by signal ..."
  };
  // Escape, then a bounded wait for the exit; `stamps` gets what the program wrote. A program
  // that crashed on its way out has still measured what it measured, so only one that does not
  // end throws std::runtime_error.
  Ending end(Stamps& stamps);

private:
  void waitForWindow();
  void tapUntilHeard();
  [[noreturn]] void fail(const std::string& what);

  std::string stem_;
  XTestInjector& injector_;
  MidiLog& midi_;
  std::unique_ptr<ChildProcess> child_;
};
