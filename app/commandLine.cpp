/*
 * Reads the arguments left to right and stops at the first one that settles the outcome. A full or
 * shortened --help or --version prints its text to standard output with status 0. Any other
 * argument, or any argument after "--", is refused on the error stream with status 2. No
 * arguments, or a lone "--", return the default CommandLine, which lets the program run.
 */
#include "commandLine.h"

#include <cstring>

namespace {

// MIDICANVAS_VERSION must expand to a string literal, because it is joined to its neighbours by
// literal concatenation.
const char* const kVersionText = "midicanvas " MIDICANVAS_VERSION "\n";

// Exit status of a command line the program cannot follow, as GNU programs give it.
constexpr int kUsageError = 2;

// Does not run the program, writes to standard output and exits with status 0.
CommandLine printed(const std::string& text) { return {false, ofConsoleStream::output, text, 0}; }

CommandLine refused(const std::string& problem) {
  // Example: "-x" gives "midicanvas: unknown option '-x'", then the hint line, with status 2.
  return {false, ofConsoleStream::error, "midicanvas: " + problem + "\nTry 'midicanvas --help'.\n", kUsageError};
}

// Whether `argument` names `option` in full or by an unambiguous start of at least "--" and
// one letter. Our two options start with different letters, so one letter is enough.
bool names(const std::string& argument, const char* option) {
  // Example: "--v" (3 characters) matches "--version". "--" and "-h" fail the size > 2 test, and
  // "--helpx" fails the length bound.
  return argument.size() > 2 && argument.size() <= std::strlen(option) && std::strncmp(option, argument.c_str(), argument.size()) == 0;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // Only the first "--" ends the options; a second one falls to the next branch and is refused
    // as an extra operand.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      return refused("extra operand '" + argument + "'");
    } else if (names(argument, "--help")) {
      return printed(helpText());
    } else if (names(argument, "--version")) {
      return printed(kVersionText);
    } else {
      return refused("unknown option '" + argument + "'");
    }
  }
  // The defaults: run is true, with no text and status 0.
  return {};
}

const std::string& helpText() {
  // Built once, on the first call, as a function-local static, so the returned reference stays
  // valid for the whole program.
  static const std::string text =
      "Usage: midicanvas [--help | --version]\n"
      "A full-screen drawing canvas played as a MIDI controller: pressing the mouse\n"
      "starts a note whose pitch follows the height, dragging up or down bends it, the\n"
      "horizontal position drives the modulation wheel, and releasing ends the note.\n"
      "\n"
      "  Escape     end the program          F1       show the help text\n"
      "  F2         show the MIDI output port; again while shown: the next port\n"
      "  F3         show the MIDI channel; again while shown: the next channel\n"
      "  F4         show the output type     1 2 3 4  pen width 3, 6, 9 or 12\n"
      "  Backspace  clear the canvas         Return   save the picture and the take\n"
      "\n"
      "Return saves \"IMG YYYY-MM-DD HH-MM-SS.png\" and the take, the MIDI played since\n"
      "the last save, as the same name with \".mid\". A portable program (the Windows\n"
      "zip, a build run from its folder) keeps them in the data folder beside it; an\n"
      "installed one in the pictures folder (xdg-user-dir PICTURES, else ~/Pictures)\n"
      "under midicanvas/.\n"
      "\n"
      "MIDI goes out on port 1, channel 1: through the ALSA sequencer, else a running\n"
      "JACK server (on Windows: Windows Multimedia). To play a synthesiser, press F2,\n"
      "then F2 again while the port is shown, until it names the synthesiser's input.\n"
      "\n"
      "  --help     display this help and exit\n"
      "  --version  output version information and exit\n";
  return text;
}
