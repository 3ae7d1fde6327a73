/*
 * Names, tracks and clears the temporary files of saves. One never-destroyed registry, guarded by
 * a recursive mutex, holds the paths this process has made and not yet placed or forgotten, plus a
 * closed flag. Creating, placing and forgetting all take that lock, so once
 * ofRemoveTemporariesInFlight closes and empties the registry, no creation or placement can start.
 * Files left by other runs are found only by their name pattern and owner id.
 */
#include "ofTemporaryFiles.h"

#include <cctype>
#include <mutex>
#include <set>

#include "ofFileSaving.h"
#include "ofFileSystem.h"
#include "ofLog.h"

namespace {

constexpr const char* kPrefix = ".saving-";
constexpr const char* kSuffix = ".tmp";

struct Registry {
  // Recursive: a placement that takes its names back removes them through ofRemoveFile, which
  // forgets them here.
  std::recursive_mutex mutex;
  std::set<std::string> inFlight;
  // Set once by ofRemoveTemporariesInFlight and never cleared; after that no file is created or
  // placed.
  bool closed = false;
};

// Never destroyed: the path that ends at once may run while the program's statics go away.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

// A process id has at most 9 digits on every system here, so it always fits an unsigned long.
bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string ofTemporaryFileName(unsigned long processId, unsigned n) {
  return kPrefix + std::to_string(processId) + "-" + std::to_string(n) + kSuffix;
}

std::optional<unsigned long> ofTemporaryFileOwner(const std::string& name) {
  const std::string prefix = kPrefix;
  const std::string suffix = kSuffix;
  // Example: ".saving-1234-7.tmp" leaves the middle "1234-7", split at the first dash into "1234"
  // and "7", giving 1234. A name that is only the prefix and suffix fails the size check.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::string::size_type dash = middle.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::string id = middle.substr(0, dash);
  // An empty side, a second dash or more than 9 id digits gives nullopt, so std::stoul never
  // throws here.
  if (!allDigits(id) || !allDigits(middle.substr(dash + 1)) || id.size() > 9) return std::nullopt;
  return std::stoul(id);
}

bool ofTrackNewTemporary(const std::string& path, const std::function<bool()>& create) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // A closed registry never calls create, and a create that fails adds no name.
  if (r.closed || !create()) return false;
  r.inFlight.insert(path);
  return true;
}

bool ofPlaceTemporaries(const std::function<void()>& place) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (r.closed) return false;
  place();
  return true;
}

void ofForgetTemporary(const std::string& path) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.inFlight.erase(path);
}

int ofRemoveTemporariesInFlight() {
  std::set<std::string> paths;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.closed = true;
    // The names are taken under the lock and removed after it; closed is already set, so none can
    // be added meanwhile.
    paths.swap(r.inFlight);
  }
  for (const std::string& path : paths) ofRemoveFile(path);
  return static_cast<int>(paths.size());
}

void ofRemoveStaleTemporaries(const std::string& folder) {
  const unsigned long self = ofCurrentProcessId();
  int removed = 0;
  for (const std::string& name : ofListFolder(folder)) {
    const std::optional<unsigned long> owner = ofTemporaryFileOwner(name);
    // Kept: names of any other pattern, and the files of another process that still runs.
    if (!owner || (*owner != self && ofProcessRuns(*owner))) continue;
    ofRemoveFile(ofJoinPath(folder, name));
    ++removed;
  }
  if (removed > 0) {
    ofLogNotice("ofFileSaving") << "removed " << removed
                                << (removed == 1 ? " temporary file" : " temporary files")
                                << " that an earlier run left unfinished in " << folder;
  }
}
