#pragma once
// Called on the event thread: the loop feeds it the window system's events there.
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
// Without an input method server a key's character follows the key in the same round, so the
// next event other than a character settles the key: 0 when no character came. An input
// method server (IBus, fcitx) hands a key's character back a few milliseconds after the key,
// often in a later round of event processing and after the key's release. With one, a key
// that may type a character waits for it up to kCharacterWait, on the clock of the events' `time`, and
// keys reach the hook in the order they were pressed: a key whose code is known at once waits
// behind one that still waits for its character. Characters go to the waiting keys in order.
// Pointer events never wait for a key: a gesture's MIDI must not lag by a key's wait, so a key
// may reach its hook after pointer events that followed it.
// Pointer: buttons left 0, middle 1, right 2, extra 3, 4; press and release at the last
// position seen; drags carry the button of the most recent button event while that event was
// a press; only real position changes; a focus loss releases every held button.
#include <deque>
#include <limits>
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
    Key,          // key: GLFW key code; action: GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE;
                  // mods: GLFW's modifier bits
    Char,         // codepoint: a character a key fed before it typed, not always the latest key
    MouseButton,  // button: GLFW button number; action: GLFW_PRESS or GLFW_RELEASE
    CursorPos,    // x, y: pointer position in window pixels
    FocusLost,    // the window lost the keyboard focus
    EndOfPoll     // one round of event processing is over: every event queued until then was fed
  };
  Type type;
  double time = 0;  // seconds, when the event was read; the clock only has to be steady
  int key = 0;
  int action = 0;
  int mods = 0;
  unsigned int codepoint = 0;
  int button = 0;
  double x = 0, y = 0;
};

class ofInputNormaliser {
public:
  // How long a key that may type a character waits for it. IBus on a busy machine took up to
  // 56 ms to hand characters back, and once more than 0.1 s for the first key after start.
  static constexpr double kCharacterWait = 0.25;
  static constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

  // `charactersMayComeLate`: an input method server hands the characters back (ofInputMethod.h).
  explicit ofInputNormaliser(bool charactersMayComeLate = false) : charactersMayComeLate_(charactersMayComeLate) {}

  // Passes the event on to the app's hooks. Returns true once Escape has been delivered,
  // which ends the loop.
  bool feed(const ofRawEvent& event, ofBaseApp& app);

  // When the oldest key still waiting for its character gives up; the round of event
  // processing that ends at or after it gives the key 0. kNoDeadline when no key waits.
  double deadline() const;

private:
  // A pressed key on its way to the hook.
  struct Press {
    int code;              // the hook's code, or kAwaitsCharacter
    unsigned echo;         // the character a keypad key types besides its code, 0 when none is due
    double deadline;
    bool escape = false;   // the Escape key, which ends the loop once delivered
    bool delivered = false;
  };
  static constexpr int kAwaitsCharacter = -1;

  void onKey(const ofRawEvent& event);
  void onCharacter(unsigned int codepoint);
  void giveUp(double now);
  void deliverReady(ofBaseApp& app);
  void onButton(const ofRawEvent& event, ofBaseApp& app);
  void onCursor(const ofRawEvent& event, ofBaseApp& app);
  void releaseAll(ofBaseApp& app);

  bool charactersMayComeLate_;
  std::deque<Press> presses_;  // oldest first
  bool escape_ = false;
  int x_ = 0, y_ = 0;
  bool dragging_ = false;
  int dragButton_ = 0;
  std::set<int> held_;
};
