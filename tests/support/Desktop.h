#pragma once
// The display a test runs the program on, with a performer's pointer and keys on it and a
// look at what the program's window shows: a bare X server, or a compositor's Xwayland.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "Picture.h"

class Desktop {
public:
  virtual ~Desktop() = default;

  const std::string& name() const { return name_; }  // ":N", for DISPLAY
  int width() const { return width_; }
  int height() const { return height_; }
  // What a program needs in its environment to open its windows here.
  virtual std::map<std::string, std::string> environment() const { return {{"DISPLAY", name_}}; }

  // Runs `xdotool ARGS...` to its end; false (with the reason in `error`) when it failed.
  bool xdotool(const std::vector<std::string>& args, std::string& error);
  // Each of these returns false, with the reason in `error`, when the input could not be sent.
  virtual bool press(int x, int y, int button, std::string& error) = 0;
  virtual bool moveTo(int x, int y, std::string& error) = 0;
  virtual bool release(int button, std::string& error) = 0;
  // Key names as xdotool's `key` takes them ("Escape", "ctrl+s"), each pressed and released.
  virtual bool keys(const std::vector<std::string>& keyNames, std::string& error) = 0;
  // What the window of the program `program` shows, or the whole screen where every window
  // is a part of it. Throws std::runtime_error when there is nothing to read.
  virtual Picture screenshot(pid_t program) = 0;

  virtual bool running() = 0;
  // Kills the X server (SIGKILL) under its clients, as when it crashes.
  virtual void kill() = 0;

protected:
  Desktop(int width, int height, std::string scratchFolder)
      : width_(width), height_(height), scratch_(std::move(scratchFolder)) {}
  // Runs xwd with these arguments and reads its dump.
  Picture xwd(const std::vector<std::string>& args);

  int width_;
  int height_;
  std::string scratch_;
  std::string name_;
};
