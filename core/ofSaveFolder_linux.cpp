#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "ofSaveFolder.h"
#include "ofUtils.h"

namespace {

constexpr const char* kPicturesVariable = "XDG_PICTURES_DIR";

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool isUnder(const std::string& path, const std::string& prefix) {
  return path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                            path[prefix.size()] == '/');
}

bool isFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// access() asks the file system too, so a read-only mount says no even to root.
bool canWriteInto(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

std::string userHome() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

// Relative values are to be ignored, as every XDG base directory's are.
std::string configHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return config && config[0] == '/' ? config : "";
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One line's value of XDG_PICTURES_DIR; "" when the line sets none in a form that counts.
std::string picturesFolderOf(const std::string& line, const std::string& home) {
  std::string::size_type at = line.find_first_not_of(" \t");
  const std::string name = kPicturesVariable;
  if (at == std::string::npos || line.compare(at, name.size(), name) != 0) return {};
  at = line.find_first_not_of(" \t", at + name.size());
  if (at == std::string::npos || line[at] != '=') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line[at] != '"') return {};
  ++at;
  std::string folder;
  if (line.compare(at, 5, "$HOME") == 0 && (line[at + 5] == '/' || line[at + 5] == '"')) {
    folder = home;
    at += 5;
  } else if (line[at] != '/') {
    return {};
  }
  for (; at < line.size(); ++at) {
    if (line[at] == '"') return withoutTrailingSlashes(folder);
    if (line[at] == '\\' && at + 1 < line.size()) ++at;
    folder += line[at];
  }
  // No closing quote: not a line the shell would take either.
  return {};
}

bool isProgramFolderOf(const std::string& folder, const std::string& prefix, bool privateFolders) {
  for (const char* programs : {"/bin", "/sbin", "/games"}) {
    if (folder == prefix + programs) return true;
  }
  return privateFolders && (isUnder(folder, prefix + "/lib") || isUnder(folder, prefix + "/libexec"));
}

}  // namespace

bool ofIsProgramFolder(const std::string& executableFolder, const std::string& home) {
  const std::string folder = withoutTrailingSlashes(executableFolder);
  if (isProgramFolderOf(folder, "", false)) return true;
  if (isProgramFolderOf(folder, "/usr", true) || isProgramFolderOf(folder, "/usr/local", true)) return true;
  if (!home.empty() && home != "/" && isProgramFolderOf(folder, withoutTrailingSlashes(home) + "/.local", true)) {
    return true;
  }
  // /opt/NAME is one package's own prefix.
  const std::string opt = "/opt/";
  if (folder.compare(0, opt.size(), opt) == 0) {
    const std::string::size_type end = folder.find('/', opt.size());
    if (end != std::string::npos && isProgramFolderOf(folder, folder.substr(0, end), false)) return true;
  }
  return false;
}

bool ofIsInstalled(const std::string& executableFolder, const std::string& home) {
  // With no folder known there is no data folder beside the executable to keep things in.
  if (executableFolder.empty()) return true;
  const std::string folder = withoutTrailingSlashes(executableFolder);
  if (ofIsProgramFolder(folder, home)) return true;
  // A plain file named data stays portable: the save says what is in the way.
  const std::string data = folder + "/data";
  return !canWriteInto(isFolder(data) ? data : folder);
}

std::string ofPicturesFolderFromUserDirs(const std::string& text, const std::string& home) {
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string folder = picturesFolderOf(line, home);
    if (!folder.empty()) found = std::move(folder);
  }
  return found;
}

std::string ofUserPicturesFolder(const std::string& home, const std::string& configHome) {
  const std::string config = configHome.empty() ? withoutTrailingSlashes(home) + "/.config" : configHome;
  const std::string named = ofPicturesFolderFromUserDirs(readText(withoutTrailingSlashes(config) + "/user-dirs.dirs"), home);
  return named.empty() ? withoutTrailingSlashes(home) + "/Pictures" : named;
}

std::string ofGetSaveFolder() {
  const std::string home = userHome();
  // A user without a home has no pictures folder either: the data folder is all there is.
  if (!ofIsInstalled(ofGetExecutableFolder(), home) || home.empty()) return ofToDataPath("");
  return withoutTrailingSlashes(ofUserPicturesFolder(home, configHome())) + "/midicanvas/";
}
