#include "ofApp.h"
#include "ofSaveFolder.h"
#include "ofSessionEnd.h"
#include "ofTemporaryFiles.h"

int main() {
  // First of all, so that every thread the program starts leaves these signals to the watcher.
  ofWatchSessionEnd();
  ofRemoveStaleTemporaries(ofGetSaveFolder());
  ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
  ofRunApp(std::make_unique<ofApp>());
  return 0;
}
