#pragma once
// Any thread.
// The temporary files of saves (ofFileSaving.h), by name: those this process has in flight,
// so that a program ended at once removes them instead of leaving them in the data folder; and
// those an earlier run left behind when it was killed outright (SIGKILL, a power cut), found
// by their names at the next start. A temporary file is named ".saving-<process id>-<n>.tmp"
// in its target folder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The name of this process's n-th temporary file.
std::string ofTemporaryFileName(unsigned long processId, unsigned n);
// The process id in a name of that pattern; nullopt for any other name.
std::optional<unsigned long> ofTemporaryFileOwner(const std::string& name);

// Runs `create`, which makes the file `path` and says whether it did, and keeps the name of a
// file it made; both under one lock, so that every temporary file that exists is known. Once
// ofRemoveTemporariesInFlight has run, `create` is not called and the result is false.
bool ofTrackNewTemporary(const std::string& path, const std::function<bool()>& create);
// The file is gone or has its final name: nothing to remove for it any more.
void ofForgetTemporary(const std::string& path);
// Runs `place`, which gives a set of temporary files their final names, under the same lock, so
// that a program ending at once finds either none of a set's names given or all of them: never a
// picture without its take. Once ofRemoveTemporariesInFlight has run, `place` is not called and
// the result is false.
bool ofPlaceTemporaries(const std::function<void()>& place);

// For the path that ends the program at once: removes every temporary file in flight and lets
// no save make another. Returns how many it removed.
int ofRemoveTemporariesInFlight();

// Removes from `folder` the temporary files whose process no longer runs, and says so in one
// log line when there were any. Called at start, before this process saves anything: a file
// that carries this process's own id is then an earlier run's too.
void ofRemoveStaleTemporaries(const std::string& folder);
