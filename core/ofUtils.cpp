/*
 * Derives the executable folder and data paths from the platform's executable path, and formats
 * local timestamps through strftime.
 */
#include "ofUtils.h"

#include "ofPlatformUtils.h"

namespace {

std::string folderOf(const std::string& file) {
  // Either separator counts, so backslashed Windows paths split too; a bare name gives an empty
  // folder.
  const std::string::size_type slash = file.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace

std::string ofGetExecutableFolder() { return folderOf(ofExecutablePath()); }

std::string ofToDataPath(const std::string& name) { return ofGetExecutableFolder() + "/data/" + name; }

std::string ofGetTimestampString(const std::string& format, std::time_t when) {
  std::tm local{};
  if (!ofLocalTime(when, local)) return {};
  char buffer[256];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
  return std::string(buffer, length);
}
