#pragma once
// The command line, as GNU programs read it: none at all runs the program; --help and
// --version print their text and end it; anything else is refused before any window opens.
#include <string>
#include <vector>

#include "ofConsoleOutput.h"

struct CommandLine {
  bool run = true;  // nothing asked: the program runs as usual
  // Otherwise what to print, where, and the exit status.
  ofConsoleStream stream = ofConsoleStream::output;
  std::string text;
  int exitStatus = 0;
};

// `arguments` without the program's own name. Options may be shortened as long as they stay
// unambiguous (--vers); "--" ends the options; the first argument that settles the outcome
// wins, as with getopt_long.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// The --help text: one screen of at most 80 columns.
const std::string& helpText();
