#pragma once
// Paths and time for the program: where the executable lives, the data folder beside it,
// and timestamp strings in local time.
#include <ctime>
#include <string>

// The folder holding the running executable, without a trailing separator, in UTF-8. Found
// from the executable itself (/proc/self/exe on Linux, GetModuleFileNameW on Windows), never
// from the working directory, so a program started from elsewhere still finds its data
// folder. Empty if the system cannot tell.
std::string ofGetExecutableFolder();

// <executable folder>/data/<name>; ofToDataPath("") is the data folder with a trailing '/'.
std::string ofToDataPath(const std::string& name);

// `format` with strftime conversions applied to `when` in local time, through a 256-byte
// buffer; empty when the expansion does not fit.
std::string ofGetTimestampString(const std::string& format, std::time_t when);
