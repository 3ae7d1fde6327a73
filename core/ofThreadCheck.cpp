#include "ofThreadCheck.h"

#include <cstdio>
#include <cstdlib>

void ofThreadOwner::failOnWrongThread(const char* call) const {
  // Straight to standard error: the log's writer thread would not get to it before the abort.
  std::fprintf(stderr, "midicanvas: %s was called on a thread other than %s\n", call, threadName_);
  std::fflush(stderr);
  std::abort();
}
