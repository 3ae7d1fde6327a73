#pragma once
// Any thread.
// The few file-system calls that safe saving is made of, one implementation per platform.
// Every error is the system's own text, such as "No space left on device".
#include <string>
#include <vector>

#include "ofByteSink.h"

// Creates `folder` and every missing folder above it. A plain file in the way fails with the
// system's text for it ("Not a directory", "The directory name is invalid"). Returns the error text, empty on success.
std::string ofCreateFolders(const std::string& folder);

// Writes `content` to a new file of a fresh name in `folder` as it is made, flushes it to the
// disk and closes it; `path` is its name. Returns the error text, empty on success; on failure
// the file may be left behind and must still be removed.
std::string ofWriteTemporaryFile(const std::string& folder, const ofFileContent& content, std::string& path);

enum class ofPlaceOutcome { Placed, NameTaken, Failed };
// Gives the file `temporary` the name `finalPath` as well (or instead), never replacing a file
// of that name. On Failed, `error` says why.
ofPlaceOutcome ofPlaceNoReplace(const std::string& temporary, const std::string& finalPath, std::string& error);

// Makes the names that `folder` now holds durable: after a power cut they are still there.
// Returns the error text, empty on success.
std::string ofSyncFolder(const std::string& folder);

// Removes a file; one that is not there is no error.
void ofRemoveFile(const std::string& path);

// The names in `folder`, without "." and ".."; empty when it cannot be read.
std::vector<std::string> ofListFolder(const std::string& folder);

unsigned long ofCurrentProcessId();
// Whether a process of this id runs now (one that cannot be asked counts as running).
bool ofProcessRuns(unsigned long processId);
