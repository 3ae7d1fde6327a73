#pragma once
// Writing to the console's standard output or standard error straight to the system, past the
// C library's buffers: a write that waits for a console that does not read then leaves nothing
// in a buffer for the end of the program to wait on as it flushes the streams.
#include <string>

enum class ofConsoleStream { output, error };

// Writes all of `text`, waiting as long as the console takes; gives up on an error. A console
// found gone (nobody reads the pipe any more; SIGPIPE is ignored) is not written to again.
void ofWriteToConsole(ofConsoleStream stream, const std::string& text);
