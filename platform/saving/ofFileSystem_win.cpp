#include <windows.h>

#include <algorithm>
#include <atomic>

#include "ofBufferedFileSink.h"
#include "ofFileSystem.h"
#include "ofTemporaryFiles.h"
#include "ofWideText.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Windows refuses paths longer than MAX_PATH (260) in every file call, unless they come in
// the "\\?\" form; an executable deep in a synced folder has a data folder past that. That
// form is taken as it is, so it must be absolute, with backslashes and no "." or ".." parts:
// GetFullPathNameW, which has no such limit, makes it so.
std::wstring systemPath(const std::string& path) {
  const std::wstring wide = ofToWide(path);
  if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  if (full.empty()) return wide;
  full.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// A drive ("C:") or the start of a share ("\\server") exists already and cannot be made.
bool isRoot(const std::string& prefix) {
  if (prefix.empty() || prefix.back() == ':') return true;
  return prefix.size() >= 2 && isSeparator(prefix[0]) && isSeparator(prefix[1]) &&
         prefix.find_first_of("/\\", 2) == std::string::npos;
}

DWORD makeFolder(const std::string& path) {
  const std::wstring wide = systemPath(path);
  // A folder that is there already is no error, also where making it would be refused
  // (CreateDirectoryW says "Access is denied" for some folders that exist, such as a share's).
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
  if (CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return error;
  attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
}

// A fresh name in the target folder, so that the final move never crosses volumes.
HANDLE createTemporary(const std::string& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string prefix = folder.empty() || isSeparator(folder.back()) ? folder : folder + "/";
  for (;;) {
    path = prefix + ofTemporaryFileName(GetCurrentProcessId(), counter++);
    HANDLE file = INVALID_HANDLE_VALUE;
    // Refused only when the program is ending at once.
    DWORD failure = ERROR_OPERATION_ABORTED;
    // Shared for deleting, so that a program ending at once can remove the file while it is
    // written: it goes when its handle closes, at the latest as the process ends.
    ofTrackNewTemporary(path, [&] {
      file = CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      failure = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
      return file != INVALID_HANDLE_VALUE;
    });
    if (file != INVALID_HANDLE_VALUE || failure != ERROR_FILE_EXISTS) {
      SetLastError(failure);
      return file;
    }
  }
}

DWORD writeAll(HANDLE file, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data + done, chunk, &written, nullptr)) return GetLastError();
    done += written;
  }
  return 0;
}

}  // namespace

std::string ofCreateFolders(const std::string& folder) {
  for (std::string::size_type end = folder.find_first_of("/\\"); end != std::string::npos;
       end = folder.find_first_of("/\\", end + 1)) {
    const std::string prefix = folder.substr(0, end);
    if (isRoot(prefix)) continue;
    if (const DWORD error = makeFolder(prefix)) return ofSystemErrorText(error);
  }
  if (!folder.empty() && !isSeparator(folder.back())) {
    if (const DWORD error = makeFolder(folder)) return ofSystemErrorText(error);
  }
  return {};
}

std::string ofWriteTemporaryFile(const std::string& folder, const ofFileContent& content, std::string& path) {
  const HANDLE file = createTemporary(folder, path);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    path.clear();
    return ofSystemErrorText(error);
  }
  return ofWriteContent(
      content,
      [file](const unsigned char* data, std::size_t size) {
        const DWORD failure = writeAll(file, data, size);
        return failure == 0 ? std::string() : ofSystemErrorText(failure);
      },
      [file](bool written) {
        DWORD failure = 0;
        if (written && !FlushFileBuffers(file)) failure = GetLastError();
        if (!CloseHandle(file) && failure == 0) failure = GetLastError();
        return failure == 0 ? std::string() : ofSystemErrorText(failure);
      });
}

ofPlaceOutcome ofPlaceNoReplace(const std::string& temporary, const std::string& finalPath, std::string& error) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails rather than replace a file of that name.
  if (MoveFileExW(systemPath(temporary).c_str(), systemPath(finalPath).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return ofPlaceOutcome::Placed;
  }
  const DWORD failure = GetLastError();
  if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) return ofPlaceOutcome::NameTaken;
  error = ofSystemErrorText(failure);
  return ofPlaceOutcome::Failed;
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on the disk: the name is durable already.
std::string ofSyncFolder(const std::string&) { return {}; }

void ofRemoveFile(const std::string& path) {
  if (path.empty()) return;
  DeleteFileW(systemPath(path).c_str());
  ofForgetTemporary(path);
}

std::vector<std::string> ofListFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(systemPath(folder.empty() ? "*" : folder + "/*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = ofToUtf8(entry.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}

unsigned long ofCurrentProcessId() { return GetCurrentProcessId(); }

bool ofProcessRuns(unsigned long processId) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  // No such process says "The parameter is incorrect"; any other refusal means one runs.
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}
