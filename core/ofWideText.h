#pragma once
// Windows' wide strings and the UTF-8 the program uses everywhere else.
#include <string>

std::string ofToUtf8(const std::wstring& wide);
std::wstring ofToWide(const std::string& utf8);
// The system's text for an error code, one line without the final full stop.
std::string ofSystemErrorText(unsigned long error);
