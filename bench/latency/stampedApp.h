#pragma once
// The program as it ships, with its drag and draw hooks stamped on the way in, for the split of
// the latency into move -> hook and hook -> receiver and for the frame times beside it. Only
// the ofApp interface is used, so the same subclass measures any design of the loop.
#include <string>

#include "ofApp.h"
#include "stampLog.h"

class StampedApp : public ofApp {
public:
  // The stamps go to `stampPath` when the app is destroyed; "" keeps them to itself.
  explicit StampedApp(std::string stampPath);
  ~StampedApp() override;

  void draw() override;
  void mouseDragged(int x, int y, int button) override;

private:
  std::string stampPath_;
  StampLog stamps_;
};
