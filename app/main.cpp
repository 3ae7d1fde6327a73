#include "ofApp.h"

int main() {
  ofSetupOpenGL(1920, 1080, OF_FULLSCREEN);
  ofRunApp(std::make_unique<ofApp>());
  return 0;
}
