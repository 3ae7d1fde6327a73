#pragma once
// Turns raw window-system events into the application's key and pointer hooks. It holds the
// rules of our input in one place and needs no window, so it can be driven by a table of
// event sequences.
//
// Key codes given to keyPressed:
//   Backspace 8, Tab 9, Return and keypad Enter 13, Escape 27, Delete 127,
//   F1-F12 0xE000-0xE00B, Left Up Right Down PageUp PageDown Home End Insert 0xE00C-0xE014,
//   keypad digits and operators their characters whatever Num Lock says,
//   a modifier key two calls: generic (Shift 1, Control 2, Alt 4, Super 16), then its side code
//   (Shift 0xE60/0xE61, Control 0xE62/0xE63, Alt 0xE64/0xE65, Super 0xE66/0xE67, left/right),
//   every other key the character it types, or 0 when it types none.
// Pointer: buttons left 0, middle 1, right 2, extra 3, 4; press and release at the last
// position seen; drags carry the button of the most recent button event while that event was
// a press; only real position changes; a focus loss releases every held button.
#include <set>

class ofBaseApp;

constexpr int OF_KEY_BACKSPACE = 8;
constexpr int OF_KEY_TAB = 9;
constexpr int OF_KEY_RETURN = 13;
constexpr int OF_KEY_ESC = 27;
constexpr int OF_KEY_DEL = 127;
constexpr int OF_KEY_F1 = 0xE000;
constexpr int OF_KEY_F2 = 0xE001;
constexpr int OF_KEY_F3 = 0xE002;
constexpr int OF_KEY_F4 = 0xE003;
constexpr int OF_KEY_LEFT = 0xE00C;
constexpr int OF_KEY_SHIFT = 1;
constexpr int OF_KEY_CONTROL = 2;
constexpr int OF_KEY_ALT = 4;
constexpr int OF_KEY_SUPER = 16;
constexpr int OF_KEY_LEFT_SHIFT = 0xE60;

// One raw event as the window system reports it (GLFW's codes and actions).
struct ofRawEvent {
  enum Type {
    Key,          // key: GLFW key code; action: GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE
    Char,         // codepoint: the character the preceding key typed
    MouseButton,  // button: GLFW button number; action: GLFW_PRESS or GLFW_RELEASE
    CursorPos,    // x, y: pointer position in window pixels
    FocusLost,    // the window lost the keyboard focus
    EndOfPoll     // one round of event processing is over
  };
  Type type;
  int key = 0;
  int action = 0;
  unsigned int codepoint = 0;
  int button = 0;
  double x = 0, y = 0;
};

class ofInputNormaliser {
public:
  // Passes the event on to the app's hooks. Returns true once Escape has been delivered,
  // which ends the loop.
  bool feed(const ofRawEvent& event, ofBaseApp& app);

private:
  void flushPendingKey(ofBaseApp& app);
  void onKey(const ofRawEvent& event, ofBaseApp& app);
  void onButton(const ofRawEvent& event, ofBaseApp& app);
  void onCursor(const ofRawEvent& event, ofBaseApp& app);
  void releaseAll(ofBaseApp& app);

  bool keyPending_ = false;  // a key that may still type a character
  bool escape_ = false;
  int x_ = 0, y_ = 0;
  bool dragging_ = false;
  int dragButton_ = 0;
  std::set<int> held_;
};
