// The rig's floor: what the injector, X, GLFW, the MIDI kit, JACK and the receiver cost with
// nothing drawn. A full-screen window without any GL context waits for events and, on each
// cursor move while the left button is held, sends the program's own messages for the gesture
// through the same kit on the same port the program opens. Escape ends it.
//
//   bench_latency_floor     drags are stamped as in midicanvas_stamped, into the file
//                           MIDICANVAS_BENCH_STAMPS names
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "gestureMapping.h"
#include "ofxMidiOut.h"
#include "stampLog.h"

namespace {

// The port and channel the program starts on, and its velocity and controller.
constexpr unsigned int kPort = 1;
constexpr int kChannel = 1;
constexpr int kVelocity = 100;
constexpr int kModulationWheel = 1;
constexpr int kBendCentre = 8192;

struct Floor {
  ofxMidiOut midi{"ofxMidiOut Client"};
  StampLog stamps{1 << 18, 0};
  int width = 0;
  int height = 0;
  int x = -1;
  int y = -1;
  int pressY = 0;
  int note = 0;
  bool held = false;
};

Floor* floorOf(GLFWwindow* window) { return static_cast<Floor*>(glfwGetWindowUserPointer(window)); }

void onButton(GLFWwindow* window, int button, int action, int) {
  Floor& f = *floorOf(window);
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  if (action == GLFW_PRESS && !f.held) {
    f.held = true;
    f.pressY = f.y;
    f.note = noteFromHeight(f.y, f.height);
    f.midi.sendPitchBend(kChannel, kBendCentre);
    f.midi.sendControlChange(kChannel, kModulationWheel, modulationFromX(f.x, f.width));
    f.midi.sendNoteOn(kChannel, f.note, kVelocity);
  } else if (action == GLFW_RELEASE && f.held) {
    f.held = false;
    f.midi.sendNoteOff(kChannel, f.note, kVelocity);
  }
}

void onCursor(GLFWwindow* window, double cursorX, double cursorY) {
  Floor& f = *floorOf(window);
  const int x = static_cast<int>(std::floor(cursorX));
  const int y = static_cast<int>(std::floor(cursorY));
  if (x == f.x && y == f.y) return;
  f.x = x;
  f.y = y;
  if (!f.held) return;
  const int bend = bendFromDrag(f.pressY, y);
  f.stamps.drag(bend);
  f.midi.sendPitchBend(kChannel, bend);
  f.midi.sendControlChange(kChannel, kModulationWheel, modulationFromX(x, f.width));
}

void onKey(GLFWwindow* window, int key, int, int action, int) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

}  // namespace

int main() {
  if (!glfwInit()) {
    std::fprintf(stderr, "bench_latency_floor: cannot open the display\n");
    return 1;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) {
    std::fprintf(stderr, "bench_latency_floor: no monitor\n");
    glfwTerminate();
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(mode->width, mode->height, "", nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "bench_latency_floor: no window\n");
    glfwTerminate();
    return 1;
  }
  {
    Floor floor;
    floor.width = mode->width;
    floor.height = mode->height;
    floor.midi.openPort(kPort);
    glfwSetWindowUserPointer(window, &floor);
    glfwSetMouseButtonCallback(window, onButton);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetKeyCallback(window, onKey);
    // As the program shows itself: borderless over the whole monitor, in its current mode.
    glfwShowWindow(window);
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    glfwFocusWindow(window);
    double cursorX = 0, cursorY = 0;
    glfwGetCursorPos(window, &cursorX, &cursorY);
    onCursor(window, cursorX, cursorY);
    while (!glfwWindowShouldClose(window)) glfwWaitEvents();
    if (floor.held) floor.midi.sendNoteOff(kChannel, floor.note, kVelocity);
    const std::string stampFile = stampFileFromEnvironment();
    std::string error;
    if (!stampFile.empty() && !floor.stamps.write(stampFile, error)) {
      std::fprintf(stderr, "bench_latency_floor: %s\n", error.c_str());
    }
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
