#include "ofPlatformUtils.h"

#include <windows.h>

#include <vector>

#include "ofWideText.h"

std::string ofExecutablePath() {
  // GetModuleFileNameW truncates silently (it returns the buffer's size then), so grow the
  // buffer until the path fits. The wide call, so a folder named in any script is found.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return ofToUtf8(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

bool ofLocalTime(std::time_t when, std::tm& local) { return localtime_s(&local, &when) == 0; }
