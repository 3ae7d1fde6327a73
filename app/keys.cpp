// Keyboard commands. Port and channel use a two-press pattern: the first F2 or F3 shows the
// current value and enters a selection mode; further presses while the mode lasts step it.
#include "ofApp.h"

namespace {

// The terser text that F1 shows in the status line, separate from the --help text.
const char* const kHelpText =
    "ESC EXIT APP\n"
    "F1  HELP\n"
    "F2  SELECT MIDI OUTPUT\n"
    "F3  SELECT MIDI CHANNEL\n"
    "F4  SELECT OUTPUT TYPE\n"
    "\n"
    "NUMPAD 1-4  CHANGE STROKE SIZE";

}  // namespace

void ofApp::keyPressed(int key) {
  OF_CHECK_THREAD(appThread_, "ofApp::keyPressed");
  switch (key) {
    case OF_KEY_BACKSPACE:
      showStatus("> CANVAS CLEARED");
      canvas.clear();
      // The take is cleared together with the canvas, so the next save pairs the picture with only
      // the MIDI played after this clear.
      clearTake();
      break;
    case OF_KEY_RETURN:
      saveSnapshot();
      break;
    case '1':
    case '2':
    case '3':
    case '4':
      // A width key ends any port or channel selection, so the next F2 or F3 shows the value again
      // instead of stepping it.
      selectMode = SelectMode::None;
      // Keys '1' to '4' give widths 3, 6, 9 and 12.
      strokeWidth = 3 * (key - '0');
      showStatus("> STROKE WIDTH : " + std::to_string(strokeWidth));
      break;
    case OF_KEY_F1:
      showStatus(kHelpText);
      break;
    case OF_KEY_F2:
      selectOutputPort();
      break;
    case OF_KEY_F3:
      selectChannel();
      break;
    case OF_KEY_F4:
      showStatus("> OUTPUT TYPE : NOTE BEND MOD");
      break;
    default:
      // Other keys are only logged and leave the selection mode as it is.
      ofLogNotice() << "key " << key;
      break;
  }
}

void ofApp::selectOutputPort() {
  if (selectMode == SelectMode::Port) {
    // nullopt means the output did not report a port count, so the port was left as it was.
    const std::optional<std::string> name = performance.nextPort();
    showStatus(name ? "> CHANGED OUTPUT : " + *name
                    : std::string("> OUTPUT UNCHANGED : ") + Performance::kMidiNotResponding);
  } else {
    selectMode = SelectMode::Port;
    // The first F2 only shows the port, though currentOutput opens it first when no port is open.
    showStatus("> CURRENT OUTPUT : " + performance.currentOutput());
  }
}

void ofApp::selectChannel() {
  if (selectMode == SelectMode::Channel) {
    performance.nextChannel();
  } else {
    selectMode = SelectMode::Channel;
  }
  // Shown on both presses: the first F3 shows the current channel, later ones the stepped channel,
  // with 16 wrapping to 1.
  showStatus("> MIDI CHANNEL : " + std::to_string(performance.channel()));
}
