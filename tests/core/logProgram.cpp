// A program that logs, for the tests of the console writer. Its argument says what it does:
//   flood N  logs N lines, writes "logged" to descriptor 3, waits until the console has taken
//            every line, logs one more and returns.
//   one      logs one line and returns.
//   ending   logs from main, from the destructors of static objects made before and after its
//            first line, on both streams, and ends with std::exit(3).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ofLog.h"

namespace {

struct LogsWhenDestroyed {
  const char* name;
  ~LogsWhenDestroyed() { ofLogError("ending") << name << " destroyed"; }
};

LogsWhenDestroyed madeBeforeTheFirstLine{"made before the first line"};

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "flood" && argc > 2) {
    const int lines = std::atoi(argv[2]);
    for (int i = 0; i < lines; ++i) ofLogNotice() << "line " << i;
    if (write(3, "logged\n", 7) != 7) return 2;
    while (!ofFlushLog()) {
    }
    ofLogNotice() << "after the flood";
    return 0;
  }
  if (mode == "one") {
    ofLogNotice() << "one line";
    return 0;
  }
  if (mode == "ending") {
    ofLogNotice() << "main";
    static LogsWhenDestroyed madeAfterTheFirstLine{"made after the first line"};
    ofLogError("ending") << "exit";
    std::exit(3);
  }
  return 2;
}
