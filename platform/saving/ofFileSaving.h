#pragma once
// Any thread (the snapshot queue's worker saves through it).
// Saving a file so that it never replaces another one and never appears half written: the
// bytes go to a temporary file in the target folder, are flushed to the disk, and only then
// receive their final name, by a hard link (or a no-replace rename where the file system has
// no hard links), and the folder is flushed too, so that a saved file's name survives a power
// cut. Errors carry the system's own text, such as "No space left on device".
#include <string>
#include <vector>

#include "ofFileSystem.h"

// <folder>/<name>; `name` alone when the folder is "".
std::string ofJoinPath(const std::string& folder, const std::string& name);

struct ofFileSaveResult {
  bool saved = false;
  std::string path;   // the final path when saved
  std::vector<std::string> paths;  // every file's final path when saved, in the order given
  std::string error;  // the failing call's system error text when not saved
};

// Writes `bytes` as <folder>/<stem><extension>, or, when that name is taken, as the first free
// one of <stem> 2<extension>, <stem> 3<extension>, ... The folder is created when missing.
// On failure nothing is left behind, not even the temporary file.
ofFileSaveResult ofSaveFileNoReplace(const std::string& folder, const std::string& stem,
                                     const std::string& extension, const std::vector<unsigned char>& bytes);

struct ofFileToSave {
  std::string extension;
  ofFileContent content;  // written as it is made, never held whole in memory
};

// Several files that belong together, saved under one name with their own extensions: all of
// them under the first of <stem>, <stem> 2, <stem> 3, ... at which every one of their names is
// free, or none of them. `path` is the first file's final path, `paths` all of them.
ofFileSaveResult ofSaveFilesNoReplace(const std::string& folder, const std::string& stem,
                                      const std::vector<ofFileToSave>& files);
