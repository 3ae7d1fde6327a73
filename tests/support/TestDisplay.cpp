/*
 * Starts one Xvfb per process on the first call and keeps it in a function-local static, which
 * stops it and removes its log folder when the process exits.
 */
#include "TestDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

// Holds the server and the folder for its log; both go when the process ends.
struct OwnDisplay {
  std::string folder;
  std::unique_ptr<VirtualDisplay> display;

  OwnDisplay() {
    std::string pattern = (fs::temp_directory_path() / "midicanvas-display-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder for the test's X server");
    folder = pattern;
    display = std::make_unique<VirtualDisplay>(kTestScreenWidth, kTestScreenHeight, folder);
    // Unsetting WAYLAND_DISPLAY leaves DISPLAY as the only display that later clients are pointed
    // to.
    setenv("DISPLAY", display->name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  ~OwnDisplay() {
    // The server stops before its log folder is removed.
    display.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

}  // namespace

void useTestDisplay() { static OwnDisplay own; }
