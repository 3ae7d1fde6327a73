#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "PrivateDisplays.h"

namespace {

namespace fs = std::filesystem;

// The entries of /tmp that hold the build (a checkout cloned into /tmp): the empty /tmp
// mounted over them would hide the program, its test data and the scratch folder.
std::set<std::string> buildEntriesInTmp(const std::string& scratchBase) {
  std::set<std::string> entries;
  std::error_code error;
  for (const fs::path& path : {fs::weakly_canonical(scratchBase, error), fs::read_symlink("/proc/self/exe", error)}) {
    auto part = path.begin();
    if (path.is_absolute() && ++part != path.end() && *part == "tmp" && ++part != path.end()) {
      entries.insert(part->string());
    }
  }
  return entries;
}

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
  // The machine's /tmp stays reachable through this descriptor once the empty one hides it.
  const int oldTmp = open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (oldTmp < 0) return failed("opening /tmp", why);
  const std::set<std::string> keep = buildEntriesInTmp(scratchBase);
  for (const char* folder : {"/tmp", "/dev/shm"}) {
    if (mount("tmpfs", folder, "tmpfs", 0, "mode=1777") != 0) return failed(std::string("tmpfs on ") + folder, why);
  }
  for (const std::string& entry : keep) {
    const std::string from = "/proc/self/fd/" + std::to_string(oldTmp) + "/" + entry, to = "/tmp/" + entry;
    if (mkdir(to.c_str(), 0755) != 0 || mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
      return failed("keeping " + to + " in sight", why);
    }
  }
  close(oldTmp);
  // Sticky and writable by all, or mutter refuses to start its Xwayland.
  if (mkdir("/tmp/.X11-unix", 01777) != 0 || chmod("/tmp/.X11-unix", 01777) != 0) {
    return failed("making /tmp/.X11-unix", why);
  }
  setenv("TMPDIR", scratchBase.c_str(), 1);
  return true;
}
