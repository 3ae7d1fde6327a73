#include "commandLine.h"
#include "ofApp.h"
#include "ofSaveFolder.h"
#include "ofSessionEnd.h"
#include "ofTemporaryFiles.h"

int main(int argc, char** argv) {
  // Before anything else: an option that only prints must not open a window.
  const CommandLine commandLine = readCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc});
  if (!commandLine.run) {
    ofWriteToConsole(commandLine.stream, commandLine.text);
    return commandLine.exitStatus;
  }
  // First of the program's own work, so that every thread it starts leaves these signals to
  // the watcher.
  ofWatchSessionEnd();
  ofRemoveStaleTemporaries(ofGetSaveFolder());
  ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
  ofRunApp(std::make_unique<ofApp>());
  return 0;
}
