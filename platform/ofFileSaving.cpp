#include "ofFileSaving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "ofLog.h"

namespace {

// Beyond this many pictures of one name something else is wrong; stop rather than spin.
constexpr int kMaxSuffix = 10000;

std::string errorText(int error) { return std::generic_category().message(error); }

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int makeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return 0;
  const int error = errno;
  if (error != EEXIST) return error;
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

// A fresh name in the target folder, so that the final link never crosses file systems.
// Created with the usual mode so that the picture gets the permissions the umask allows.
int createTemporary(const std::string& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    path = joinPath(folder, ".saving-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

int writeAll(int fd, const std::vector<unsigned char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(written);
  }
  return 0;
}

// Writes, flushes to the disk and closes; returns the first failing call's errno.
int fillTemporary(int fd, const std::vector<unsigned char>& bytes) {
  int error = writeAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

bool linkUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// Gives the temporary file its final name without replacing anything. Returns 0 and sets
// `finalPath`, or the errno of the failing call.
int placeUnderFreeName(const std::string& temporary, const std::string& folder, const std::string& stem,
                       const std::string& extension, std::string& finalPath) {
  bool useRename = false;
  for (int number = 1; number <= kMaxSuffix; ++number) {
    finalPath = joinPath(folder, number == 1 ? stem + extension : stem + " " + std::to_string(number) + extension);
    if (!useRename) {
      if (link(temporary.c_str(), finalPath.c_str()) == 0) return 0;
      if (errno == EEXIST) continue;
      if (!linkUnsupported(errno)) return errno;
      useRename = true;
    }
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

std::string ofCreateFolders(const std::string& folder) {
  for (std::string::size_type slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (const int error = makeFolder(folder.substr(0, slash))) return errorText(error);
  }
  if (!folder.empty() && folder.back() != '/') {
    if (const int error = makeFolder(folder)) return errorText(error);
  }
  return {};
}

ofFileSaveResult ofSaveFileNoReplace(const std::string& folder, const std::string& stem,
                                     const std::string& extension, const std::vector<unsigned char>& bytes) {
  ofFileSaveResult result;
  result.error = ofCreateFolders(folder);
  if (!result.error.empty()) {
    ofLogError("ofDirectory") << "couldn't create " << folder << ": " << result.error;
    return result;
  }

  std::string temporary;
  const int fd = createTemporary(folder, temporary);
  if (fd < 0) {
    result.error = errorText(errno);
    return result;
  }
  int error = fillTemporary(fd, bytes);
  std::string finalPath;
  if (error == 0) error = placeUnderFreeName(temporary, folder, stem, extension, finalPath);
  // After a link both names exist; after a rename or a failure the temporary name may or may
  // not. Either way it must not outlive the save.
  unlink(temporary.c_str());
  if (error != 0) {
    result.error = errorText(error);
    return result;
  }
  result.saved = true;
  result.path = finalPath;
  return result;
}
