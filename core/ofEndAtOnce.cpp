#include "ofEndAtOnce.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Steps {
  std::mutex mutex;
  std::map<int, ofEndAtOnceStep> registered;
  int lastId = 0;
};

// Never destroyed: the program may end at once while its statics go away.
Steps& steps() {
  static Steps* const instance = new Steps;
  return *instance;
}

}  // namespace

int ofAddEndAtOnceStep(ofEndAtOnceStep step) {
  std::lock_guard<std::mutex> lock(steps().mutex);
  const int id = ++steps().lastId;
  steps().registered.emplace(id, std::move(step));
  return id;
}

void ofRemoveEndAtOnceStep(int id) {
  std::lock_guard<std::mutex> lock(steps().mutex);
  steps().registered.erase(id);
}

void ofRunEndAtOnceSteps(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::vector<ofEndAtOnceStep> toRun;
  {
    // Run outside the lock: each step holds what it needs, and a part going away meanwhile
    // must not wait for it.
    std::lock_guard<std::mutex> lock(steps().mutex);
    for (const auto& entry : steps().registered) toRun.push_back(entry.second);
  }
  for (const ofEndAtOnceStep& step : toRun) step(deadline);
}
