#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "ofBufferedFileSink.h"
#include "ofFileSystem.h"
#include "ofTemporaryFiles.h"

namespace {

std::string errorText(int error) { return std::generic_category().message(error); }

int makeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return 0;
  const int error = errno;
  if (error != EEXIST) return error;
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

// A fresh name in the target folder, so that the final link never crosses file systems.
// Created with the usual mode so that the file gets the permissions the umask allows.
int createTemporary(const std::string& folder, std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (;;) {
    path = prefix + ofTemporaryFileName(static_cast<unsigned long>(getpid()), counter++);
    int fd = -1;
    // Refused only when the program is ending at once.
    int failure = ECANCELED;
    ofTrackNewTemporary(path, [&] {
      fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      failure = fd < 0 ? errno : 0;
      return fd >= 0;
    });
    if (fd >= 0 || failure != EEXIST) {
      errno = failure;
      return fd;
    }
  }
}

int writeAll(int fd, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, data + done, size - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

bool linkUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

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

std::string ofWriteTemporaryFile(const std::string& folder, const ofFileContent& content, std::string& path) {
  const int fd = createTemporary(folder, path);
  if (fd < 0) {
    const int error = errno;
    path.clear();
    return errorText(error);
  }
  return ofWriteContent(
      content,
      [fd](const unsigned char* data, std::size_t size) {
        const int failure = writeAll(fd, data, size);
        return failure == 0 ? std::string() : errorText(failure);
      },
      [fd](bool written) {
        int failure = 0;
        if (written && fsync(fd) != 0) failure = errno;
        if (close(fd) != 0 && failure == 0) failure = errno;
        return failure == 0 ? std::string() : errorText(failure);
      });
}

ofPlaceOutcome ofPlaceNoReplace(const std::string& temporary, const std::string& finalPath, std::string& error) {
  if (link(temporary.c_str(), finalPath.c_str()) == 0) return ofPlaceOutcome::Placed;
  int failure = errno;
  // Some file systems have no hard links; a rename that refuses to replace does the same.
  if (linkUnsupported(failure)) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_NOREPLACE) == 0) {
      return ofPlaceOutcome::Placed;
    }
    failure = errno;
  }
  if (failure == EEXIST) return ofPlaceOutcome::NameTaken;
  error = errorText(failure);
  return ofPlaceOutcome::Failed;
}

std::string ofSyncFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errorText(errno);
  int failure = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  // A file system that cannot sync a folder says EINVAL; its names are as durable as it makes them.
  if (failure == EINVAL) failure = 0;
  return failure == 0 ? std::string() : errorText(failure);
}

void ofRemoveFile(const std::string& path) {
  if (path.empty()) return;
  unlink(path.c_str());
  ofForgetTemporary(path);
}

std::vector<std::string> ofListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

unsigned long ofCurrentProcessId() { return static_cast<unsigned long>(getpid()); }

bool ofProcessRuns(unsigned long processId) {
  // Signal 0 only asks; EPERM means a process of another user has that id.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}
