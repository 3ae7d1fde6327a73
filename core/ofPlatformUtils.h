#pragma once
// The two calls behind ofUtils.h that each system answers its own way.
#include <ctime>
#include <string>

// The running executable's full path, UTF-8; empty if the system cannot tell.
std::string ofExecutablePath();

// `when` in local time; false if it cannot be converted.
bool ofLocalTime(std::time_t when, std::tm& local);
