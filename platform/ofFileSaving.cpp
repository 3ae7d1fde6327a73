#include "ofFileSaving.h"

#include "ofFileSystem.h"
#include "ofLog.h"

namespace {

// Beyond this many files of one name something else is wrong; stop rather than spin.
constexpr int kMaxSuffix = 10000;

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string numberedName(const std::string& stem, int number, const std::string& extension) {
  return number == 1 ? stem + extension : stem + " " + std::to_string(number) + extension;
}

}  // namespace

ofFileSaveResult ofSaveFileNoReplace(const std::string& folder, const std::string& stem,
                                     const std::string& extension, const std::vector<unsigned char>& bytes) {
  ofFileSaveResult result;
  result.error = ofCreateFolders(folder);
  if (!result.error.empty()) {
    ofLogError("ofDirectory") << "couldn't create " << folder << ": " << result.error;
    return result;
  }

  std::string temporary;
  result.error = ofWriteTemporaryFile(folder, bytes, temporary);
  for (int number = 1; result.error.empty(); ++number) {
    if (number > kMaxSuffix) {
      result.error = "File exists";
      break;
    }
    const std::string finalPath = joinPath(folder, numberedName(stem, number, extension));
    const ofPlaceOutcome outcome = ofPlaceNoReplace(temporary, finalPath, result.error);
    if (outcome == ofPlaceOutcome::Placed) {
      result.saved = true;
      result.path = finalPath;
    }
    if (outcome != ofPlaceOutcome::NameTaken) break;
  }
  // After a link both names exist; after a rename or a failure the temporary name may or may
  // not. Either way it must not outlive the save.
  ofRemoveFile(temporary);
  return result;
}
