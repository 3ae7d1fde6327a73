#include "ofInput.h"

#include <GLFW/glfw3.h>

#include <cmath>

#include "ofBaseApp.h"

namespace {

// Codes for keys that type nothing or whose code must not follow the layout; 0 for keys whose
// code is the character they type.
int specialKeyCode(int key) {
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return OF_KEY_F1 + (key - GLFW_KEY_F1);
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return '0' + (key - GLFW_KEY_KP_0);
  switch (key) {
    case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
    case GLFW_KEY_TAB: return OF_KEY_TAB;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
    case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
    case GLFW_KEY_DELETE: return OF_KEY_DEL;
    case GLFW_KEY_LEFT: return OF_KEY_LEFT;
    case GLFW_KEY_UP: return OF_KEY_LEFT + 1;
    case GLFW_KEY_RIGHT: return OF_KEY_LEFT + 2;
    case GLFW_KEY_DOWN: return OF_KEY_LEFT + 3;
    case GLFW_KEY_PAGE_UP: return OF_KEY_LEFT + 4;
    case GLFW_KEY_PAGE_DOWN: return OF_KEY_LEFT + 5;
    case GLFW_KEY_HOME: return OF_KEY_LEFT + 6;
    case GLFW_KEY_END: return OF_KEY_LEFT + 7;
    case GLFW_KEY_INSERT: return OF_KEY_LEFT + 8;
    case GLFW_KEY_KP_DECIMAL: return '.';
    case GLFW_KEY_KP_DIVIDE: return '/';
    case GLFW_KEY_KP_MULTIPLY: return '*';
    case GLFW_KEY_KP_SUBTRACT: return '-';
    case GLFW_KEY_KP_ADD: return '+';
    case GLFW_KEY_KP_EQUAL: return '=';
    default: return 0;
  }
}

struct ModifierCodes {
  int generic;
  int side;
};

bool modifierCodes(int key, ModifierCodes& codes) {
  switch (key) {
    case GLFW_KEY_LEFT_SHIFT: codes = {OF_KEY_SHIFT, OF_KEY_LEFT_SHIFT}; return true;
    case GLFW_KEY_RIGHT_SHIFT: codes = {OF_KEY_SHIFT, OF_KEY_LEFT_SHIFT + 1}; return true;
    case GLFW_KEY_LEFT_CONTROL: codes = {OF_KEY_CONTROL, OF_KEY_LEFT_SHIFT + 2}; return true;
    case GLFW_KEY_RIGHT_CONTROL: codes = {OF_KEY_CONTROL, OF_KEY_LEFT_SHIFT + 3}; return true;
    case GLFW_KEY_LEFT_ALT: codes = {OF_KEY_ALT, OF_KEY_LEFT_SHIFT + 4}; return true;
    case GLFW_KEY_RIGHT_ALT: codes = {OF_KEY_ALT, OF_KEY_LEFT_SHIFT + 5}; return true;
    case GLFW_KEY_LEFT_SUPER: codes = {OF_KEY_SUPER, OF_KEY_LEFT_SHIFT + 6}; return true;
    case GLFW_KEY_RIGHT_SUPER: codes = {OF_KEY_SUPER, OF_KEY_LEFT_SHIFT + 7}; return true;
    default: return false;
  }
}

// The window system reports the left, right and middle buttons as 0, 1, 2.
int hookButton(int glfwButton) {
  if (glfwButton == GLFW_MOUSE_BUTTON_RIGHT) return 2;
  if (glfwButton == GLFW_MOUSE_BUTTON_MIDDLE) return 1;
  return glfwButton;
}

}  // namespace

bool ofInputNormaliser::feed(const ofRawEvent& event, ofBaseApp& app) {
  // Without an input method server the key's character, if any, has come by now: a dead key
  // or a compose sequence gives 0 for its first key and the composed character for its last.
  if (!charactersMayComeLate_ && event.type != ofRawEvent::Char) {
    giveUp(kNoDeadline);
    deliverReady(app);
  }
  switch (event.type) {
    case ofRawEvent::Key: onKey(event); break;
    case ofRawEvent::Char: onCharacter(event.codepoint); break;
    case ofRawEvent::MouseButton: onButton(event, app); break;
    case ofRawEvent::CursorPos: onCursor(event, app); break;
    case ofRawEvent::FocusLost: releaseAll(app); break;
    case ofRawEvent::EndOfPoll: giveUp(event.time); break;
  }
  deliverReady(app);
  return escape_;
}

double ofInputNormaliser::deadline() const {
  for (const Press& press : presses_) {
    if (press.code == kAwaitsCharacter || press.echo != 0) return press.deadline;
  }
  return kNoDeadline;
}

void ofInputNormaliser::onKey(const ofRawEvent& event) {
  if (event.action != GLFW_PRESS && event.action != GLFW_REPEAT) return;
  const double deadline = event.time + kCharacterWait;
  ModifierCodes modifier{};
  if (modifierCodes(event.key, modifier)) {
    presses_.push_back({modifier.generic, 0, deadline});
    presses_.push_back({modifier.side, 0, deadline});
    return;
  }
  const int code = specialKeyCode(event.key);
  // GLFW numbers every key that can type a character below Escape, and a key it does not
  // know (one xdotool maps for a character the layout lacks) as GLFW_KEY_UNKNOWN. With Control
  // or Alt held it reports no character; with both it does on Windows, where they are AltGr.
  const int controlAlt = event.mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT);
  const bool mayType =
      event.key < GLFW_KEY_ESCAPE && controlAlt != GLFW_MOD_CONTROL && controlAlt != GLFW_MOD_ALT;
  Press press{code != 0 || !mayType ? code : kAwaitsCharacter, 0, deadline};
  // A keypad key types its character when Num Lock is on; that character is not a key.
  if (event.key >= GLFW_KEY_KP_0 && event.key <= GLFW_KEY_KP_EQUAL && event.key != GLFW_KEY_KP_ENTER) {
    press.echo = static_cast<unsigned>(code);
  }
  press.escape = event.key == GLFW_KEY_ESCAPE;
  presses_.push_back(press);
}

void ofInputNormaliser::onCharacter(unsigned int codepoint) {
  for (Press& press : presses_) {
    if (press.echo != 0) {
      // Characters come in the order of their keys: one other than the keypad key's own
      // means that key typed none.
      const bool own = press.echo == codepoint;
      press.echo = 0;
      if (own) return;
    } else if (press.code == kAwaitsCharacter) {
      press.code = static_cast<int>(codepoint);
      return;
    }
  }
}

// Only the end of a round gives up on a key: a character that came before the deadline has
// been read by then, even when the event thread was busy drawing as it came.
void ofInputNormaliser::giveUp(double now) {
  for (Press& press : presses_) {
    if (press.deadline > now) break;
    if (press.code == kAwaitsCharacter) press.code = 0;
    press.echo = 0;
  }
}

void ofInputNormaliser::deliverReady(ofBaseApp& app) {
  for (Press& press : presses_) {
    if (press.code == kAwaitsCharacter) break;
    if (press.delivered) continue;
    press.delivered = true;
    app.keyPressed(press.code);
    if (press.escape) escape_ = true;
  }
  while (!presses_.empty() && presses_.front().delivered && presses_.front().echo == 0) presses_.pop_front();
}

void ofInputNormaliser::onButton(const ofRawEvent& event, ofBaseApp& app) {
  const int button = hookButton(event.button);
  if (event.action == GLFW_PRESS) {
    held_.insert(button);
    dragging_ = true;
    dragButton_ = button;
    app.mousePressed(x_, y_, button);
  } else if (event.action == GLFW_RELEASE) {
    if (held_.erase(button) == 0) return;
    dragging_ = false;
    app.mouseReleased(x_, y_, button);
  }
}

void ofInputNormaliser::onCursor(const ofRawEvent& event, ofBaseApp& app) {
  const int x = static_cast<int>(std::floor(event.x));
  const int y = static_cast<int>(std::floor(event.y));
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  if (dragging_) app.mouseDragged(x_, y_, dragButton_);
}

void ofInputNormaliser::releaseAll(ofBaseApp& app) {
  dragging_ = false;
  const std::set<int> held = held_;
  held_.clear();
  for (const int button : held) app.mouseReleased(x_, y_, button);
}
