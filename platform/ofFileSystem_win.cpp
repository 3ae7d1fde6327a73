/*
 * Windows side of file saving. It makes a chain of folders, writes bytes into a new temporary file
 * in the target folder, then moves that file to its final name without replacing anything. Paths
 * go through ofToWide to the wide-character API. Failures come back as system error text, empty on
 * success. The exception is a taken name, which becomes ofPlaceOutcome::NameTaken so the caller
 * can try the next number.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "ofBufferedFileSink.h"
#include "ofFileSystem.h"
#include "ofWideText.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A drive ("C:") or the start of a share ("\\server") exists already and cannot be made.
bool isRoot(const std::string& prefix) {
  // A leading separator gives an empty prefix ("/a"), and "C:/a" gives "C:"; neither can be
  // created.
  if (prefix.empty() || prefix.back() == ':') return true;
  // Two separators followed by a name with no further separator, such as \\server, also count as a
  // root.
  return prefix.size() >= 2 && isSeparator(prefix[0]) && isSeparator(prefix[1]) &&
         prefix.find_first_of("/\\", 2) == std::string::npos;
}

DWORD makeFolder(const std::string& path) {
  const std::wstring wide = ofToWide(path);
  if (CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  // An existing entry counts only if it is a directory; a file of that name gives ERROR_DIRECTORY.
  if (error != ERROR_ALREADY_EXISTS) return error;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
}

// A fresh name in the target folder, so that the final move never crosses volumes.
HANDLE createTemporary(const std::string& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string prefix = folder.empty() || isSeparator(folder.back()) ? folder : folder + "/";
  for (;;) {
    // The process id and a counter shared by all calls keep names apart. CREATE_NEW refuses an
    // existing file, and only that refusal leads to another try.
    path = prefix + ".saving-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    // Share mode 0 keeps anyone else from opening the file while it is written.
    const HANDLE file = CreateFileW(ofToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any other failure returns INVALID_HANDLE_VALUE with the thread's last error still set for
    // the caller.
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
}

DWORD writeAll(HANDLE file, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // WriteFile takes a DWORD count, so large buffers go in pieces of at most 2^30 bytes; a short
    // write loops for the rest.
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
    // Roots are skipped, so for "C:/a/b" only "C:/a" is made here, and "C:/a/b" after the loop.
    if (isRoot(prefix)) continue;
    if (const DWORD error = makeFolder(prefix)) return ofSystemErrorText(error);
  }
  // With a trailing separator, the last loop step has already made the full folder.
  if (!folder.empty() && !isSeparator(folder.back())) {
    if (const DWORD error = makeFolder(folder)) return ofSystemErrorText(error);
  }
  return {};
}

std::string ofWriteTemporaryFile(const std::string& folder, const ofFileContent& content, std::string& path) {
  const HANDLE file = createTemporary(folder, path);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // The cleared path makes a later ofRemoveFile do nothing.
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
        // Flushes only when the content was written, and closes the handle either way; a flush
        // error is kept over a close error.
        if (written && !FlushFileBuffers(file)) failure = GetLastError();
        if (!CloseHandle(file) && failure == 0) failure = GetLastError();
        return failure == 0 ? std::string() : ofSystemErrorText(failure);
      });
}

ofPlaceOutcome ofPlaceNoReplace(const std::string& temporary, const std::string& finalPath, std::string& error) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails rather than replace a file of that name.
  if (MoveFileExW(ofToWide(temporary).c_str(), ofToWide(finalPath).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return ofPlaceOutcome::Placed;
  }
  const DWORD failure = GetLastError();
  if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) return ofPlaceOutcome::NameTaken;
  error = ofSystemErrorText(failure);
  return ofPlaceOutcome::Failed;
}

void ofRemoveFile(const std::string& path) {
  // A failure to delete is ignored.
  if (!path.empty()) DeleteFileW(ofToWide(path).c_str());
}
