#include "ofFileSaving.h"

#include "ofFileSystem.h"
#include "ofLog.h"
#include "ofTemporaryFiles.h"

namespace {

// Beyond this many files of one name something else is wrong; stop rather than spin.
constexpr int kMaxSuffix = 10000;

std::string numberedName(const std::string& stem, int number, const std::string& extension) {
  return number == 1 ? stem + extension : stem + " " + std::to_string(number) + extension;
}

void removeFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) ofRemoveFile(path);
}

std::string writeTemporaries(const std::string& folder, const std::vector<ofFileToSave>& files,
                             std::vector<std::string>& temporaries) {
  removeFiles(temporaries);
  temporaries.clear();
  for (const ofFileToSave& file : files) {
    std::string temporary;
    const std::string error = ofWriteTemporaryFile(folder, file.content, temporary);
    temporaries.push_back(temporary);
    if (!error.empty()) return error;
  }
  return {};
}

// Gives every temporary file its name under one number. On NameTaken or Failed the names
// given so far are taken back, so that no file of the set stands alone; `partly` says whether
// there were any (a temporary file that was renamed rather than linked is then gone).
ofPlaceOutcome placeAll(const std::vector<std::string>& temporaries, const std::vector<ofFileToSave>& files,
                        const std::string& folder, const std::string& stem, int number,
                        std::vector<std::string>& placed, bool& partly, std::string& error) {
  placed.clear();
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string finalPath = ofJoinPath(folder, numberedName(stem, number, files[i].extension));
    const ofPlaceOutcome outcome = ofPlaceNoReplace(temporaries[i], finalPath, error);
    if (outcome != ofPlaceOutcome::Placed) {
      partly = !placed.empty();
      removeFiles(placed);
      return outcome;
    }
    placed.push_back(finalPath);
  }
  return ofPlaceOutcome::Placed;
}

}  // namespace

std::string ofJoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' || folder.back() == '\\' ? folder + name : folder + "/" + name;
}

ofFileSaveResult ofSaveFileNoReplace(const std::string& folder, const std::string& stem,
                                     const std::string& extension, const std::vector<unsigned char>& bytes) {
  return ofSaveFilesNoReplace(folder, stem, {{extension, ofContentOf(bytes)}});
}

ofFileSaveResult ofSaveFilesNoReplace(const std::string& folder, const std::string& stem,
                                      const std::vector<ofFileToSave>& files) {
  ofFileSaveResult result;
  if (files.empty()) {
    result.error = "no file to save";
    return result;
  }
  result.error = ofCreateFolders(folder);
  if (!result.error.empty()) {
    ofLogError("ofDirectory") << "couldn't create " << folder << ": " << result.error;
    return result;
  }

  std::vector<std::string> temporaries;
  result.error = writeTemporaries(folder, files, temporaries);
  for (int number = 1; result.error.empty(); ++number) {
    if (number > kMaxSuffix) {
      result.error = "File exists";
      break;
    }
    bool partly = false;
    std::vector<std::string> placed;
    ofPlaceOutcome outcome = ofPlaceOutcome::Failed;
    const auto place = [&] {
      outcome = placeAll(temporaries, files, folder, stem, number, placed, partly, result.error);
    };
    if (!ofPlaceTemporaries(place)) {
      // The program is ending at once, and has removed the temporary files.
      result.error = "Operation canceled";
    }
    if (outcome == ofPlaceOutcome::Placed) {
      // The caller tells the performer the picture is saved and clears the canvas: the names
      // must be on the disk by then, not only the bytes.
      result.error = ofSyncFolder(folder);
      result.saved = result.error.empty();
      if (result.saved) {
        result.path = placed.front();
        result.paths = placed;
      } else {
        removeFiles(placed);
      }
    }
    if (outcome != ofPlaceOutcome::NameTaken) break;
    if (partly) result.error = writeTemporaries(folder, files, temporaries);
  }
  // After a link both names exist; after a rename or a failure the temporary name may or may
  // not. Either way it must not outlive the save.
  removeFiles(temporaries);
  return result;
}
