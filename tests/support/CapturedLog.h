#pragma once
// What gtest captures of standard output or standard error, from the start of a capture to its
// end, each bounded by the log's writer thread having written every line logged before: a line
// an earlier case logged (its cases share a process) never lands in a later case's capture.
#include <gtest/gtest.h>

#include <string>

#include "ofLog.h"

inline void captureStdout() {
  ofFlushLog();
  testing::internal::CaptureStdout();
}

inline void captureStderr() {
  ofFlushLog();
  testing::internal::CaptureStderr();
}

inline std::string capturedStdout() {
  ofFlushLog();
  return testing::internal::GetCapturedStdout();
}

// PipeWire's libjack (0.3.65) prints this line itself, now and then, when RtMidi's process
// callback clears the buffer of a port PipeWire has not given one yet: the port that an open has
// just registered. Nothing is lost, and nothing the kit does can prevent it.
inline const char* const kPipeWireUnreadyPortLine =
    "'mb != NULL' failed at ../pipewire-jack/src/pipewire-jack.c:6364 jack_midi_clear_buffer()\n";

inline std::string capturedStderr() {
  ofFlushLog();
  std::string text = testing::internal::GetCapturedStderr();
  for (std::string::size_type at; (at = text.find(kPipeWireUnreadyPortLine)) != std::string::npos;) {
    text.erase(at, std::string(kPipeWireUnreadyPortLine).size());
  }
  return text;
}
