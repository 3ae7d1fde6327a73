/*
 * Moves the process into new mount and network namespaces, hides /tmp and /dev/shm under empty
 * tmpfs mounts, makes the X socket folder and points TMPDIR at the scratch base; a failing step
 * returns false with its reason.
 */
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "PrivateDisplays.h"

namespace {

// Fills `why` from errno and returns false, so a caller can return its result.
bool failed(const std::string& what, std::string& why) {
  why = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool usePrivateDisplayNumbers(const std::string& scratchBase, std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(scratchBase, error);
  if (error) {
    why = "cannot make " + scratchBase + ": " + error.message();
    return false;
  }
  if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return failed("unshare of the mount and network namespaces", why);
  // Mounts made here stay here.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("making / private", why);
  for (const char* folder : {"/tmp", "/dev/shm"}) {
    if (mount("tmpfs", folder, "tmpfs", 0, "mode=1777") != 0) return failed(std::string("tmpfs on ") + folder, why);
  }
  // Sticky and writable by all, or mutter refuses to start its Xwayland.
  if (mkdir("/tmp/.X11-unix", 01777) != 0 || chmod("/tmp/.X11-unix", 01777) != 0) {
    return failed("making /tmp/.X11-unix", why);
  }
  // Set last, so a failed call leaves TMPDIR as it was.
  setenv("TMPDIR", scratchBase.c_str(), 1);
  return true;
}
