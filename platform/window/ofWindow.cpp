#include "ofWindow.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ofDisplayLoss.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofInput.h"
#include "ofInputMethod.h"
#include "ofRecorder.h"
#include "ofRenderContext.h"
#include "ofRenderThread.h"
#include "ofSessionEnd.h"
#include "ofWindowActivation.h"
#include "ofWindowIcon.h"

namespace {

struct WindowState {
  GLFWwindow* window = nullptr;
  ofWindowMode mode = OF_WINDOW;
  int width = 0;
  int height = 0;
  ofBaseApp* app = nullptr;
  // ofRunApp's own hold on the app, for an end that cannot return there.
  std::unique_ptr<ofBaseApp>* running = nullptr;
  ofInputNormaliser input;
  ofRenderThread renderer;
  bool shown = false;
};

WindowState state;
std::string lastGlfwError;
constexpr const char* kWindowName = "midicanvas";

// What the draw hook starts from, on the window or on a target standing in for it.
void clearUnderTheDrawHook() { ofClear(60, 60, 60, 255); }

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "midicanvas: %s\n", message.c_str());
  std::exit(1);
}

void feed(ofRawEvent event) {
  event.time = glfwGetTime();
  if (state.app && state.input.feed(event, *state.app)) glfwSetWindowShouldClose(state.window, GLFW_TRUE);
}

void onKey(GLFWwindow*, int key, int, int action, int mods) {
  ofRawEvent e{ofRawEvent::Key};
  e.key = key;
  e.action = action;
  e.mods = mods;
  feed(e);
}

void onChar(GLFWwindow*, unsigned int codepoint) {
  ofRawEvent e{ofRawEvent::Char};
  e.codepoint = codepoint;
  feed(e);
}

void onMouseButton(GLFWwindow*, int button, int action, int) {
  ofRawEvent e{ofRawEvent::MouseButton};
  e.button = button;
  e.action = action;
  feed(e);
}

void onCursor(GLFWwindow*, double x, double y) {
  ofRawEvent e{ofRawEvent::CursorPos};
  e.x = x;
  e.y = y;
  feed(e);
}

void onFocus(GLFWwindow*, int focused) {
  if (!focused) feed(ofRawEvent{ofRawEvent::FocusLost});
}

void onSize(GLFWwindow*, int width, int height) {
  state.width = width;
  state.height = height;
}

// The window system lost what the window showed (another window uncovered it).
void onRefresh(GLFWwindow*) { state.renderer.presentAgain(); }

// The refresh rate of the monitor that holds the window's centre, else of the primary one.
int refreshRateOfWindowsMonitor() {
  int x = 0, y = 0, w = 0, h = 0;
  glfwGetWindowPos(state.window, &x, &y);
  glfwGetWindowSize(state.window, &w, &h);
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  GLFWmonitor* chosen = glfwGetPrimaryMonitor();
  for (int i = 0; i < count; ++i) {
    int mx = 0, my = 0;
    glfwGetMonitorPos(monitors[i], &mx, &my);
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
    if (mode && x + w / 2 >= mx && x + w / 2 < mx + mode->width && y + h / 2 >= my && y + h / 2 < my + mode->height) {
      chosen = monitors[i];
    }
  }
  const GLFWvidmode* mode = chosen ? glfwGetVideoMode(chosen) : nullptr;
  return mode ? mode->refreshRate : 0;
}

void showFullScreen() {
  state.shown = true;
  glfwShowWindow(state.window);
  if (state.mode == OF_FULLSCREEN) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* current = monitor ? glfwGetVideoMode(monitor) : nullptr;
    // Asking for the monitor's current mode makes GLFW place the window over the whole monitor
    // without switching the video mode.
    if (current) {
      glfwSetWindowMonitor(state.window, monitor, 0, 0, current->width, current->height, current->refreshRate);
    }
  }
  ofActivateWindow(state.window);
  state.renderer.setRefreshRate(refreshRateOfWindowsMonitor());
}

// Sleeps until input arrives, the render thread has shown the frame in flight or a key's wait
// for its character ends, and hands every input event to the app's hooks as it is read.
void waitForInput() {
  const double deadline = state.input.deadline();
  if (deadline == ofInputNormaliser::kNoDeadline) {
    glfwWaitEvents();
  } else {
    glfwWaitEventsTimeout(std::max(deadline - glfwGetTime(), 0.0));
  }
  feed(ofRawEvent{ofRawEvent::EndOfPoll});
}

// Ends the app from inside the event wait, where the loop does not get back to end it.
void endInPlace(bool drawing) {
  if (!state.running) return;
  std::unique_ptr<ofBaseApp> app = std::move(*state.running);
  state.running = nullptr;
  state.app = nullptr;
  app->exit();
  if (drawing) ofFinishDrawing();
  app.reset();
}

// The display is gone, and with it the render thread: the app ends without its last drawing.
void endWithoutDisplay() { endInPlace(false); }

// On the render thread, which stays where it found its display lost: the loop stops waiting
// for it, and is woken to end without it.
void renderThreadLost() {
  state.renderer.giveUp();
  glfwPostEmptyEvent();
}

// The session ends (Windows' logoff or shutdown) with the loop in its wait.
void endWithSession() {
  endInPlace(true);
  ofCloseWindow();
}


}  // namespace

void ofSetupOpenGL(int width, int height, ofWindowMode mode) {
  // GLFW makes the window and takes its events on one thread, the one that runs the loop.
  OF_CHECK_THREAD(ofEventThread(), "ofSetupOpenGL");
  glfwSetErrorCallback([](int, const char* description) { lastGlfwError = description; });
  if (!glfwInit()) fail("cannot open the display: " + lastGlfwError);
  state.input = ofInputNormaliser{ofCharactersMayComeLate()};
  ofOnDisplayLoss(endWithoutDisplay, renderThreadLost);

  state.mode = mode;
  if (mode == OF_FULLSCREEN) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* current = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!current) fail("no monitor: " + lastGlfwError);
    width = current->width;
    height = current->height;
    glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
    glfwWindowHint(GLFW_RED_BITS, current->redBits);
    glfwWindowHint(GLFW_GREEN_BITS, current->greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, current->blueBits);
    glfwWindowHint(GLFW_REFRESH_RATE, current->refreshRate);
  }
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  // The window asks for the focus itself once shown (GLFW's own request carries no timestamp).
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
  // A full-screen window that loses the focus stays where it is: minimised it would take no
  // input until the performer finds it again, and it plays again as soon as it is activated.
  glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
  // The name a taskbar and Alt+Tab show, and the X11 class a desktop entry's StartupWMClass
  // matches the window by.
  glfwWindowHintString(GLFW_X11_CLASS_NAME, kWindowName);
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kWindowName);
  ofRenderContext::hintWindow();
  state.window = glfwCreateWindow(width, height, kWindowName, nullptr, nullptr);
  if (!state.window) fail("no window: " + lastGlfwError);
  ofSetWindowIcon(state.window);

  GLFWwindow* window = state.window;
  const std::string error = state.renderer.start(
      [window](std::string& why) { return ofRenderContext::create(window, why); }, [] { glfwPostEmptyEvent(); });
  if (!error.empty()) fail(error);
  ofAttachRenderThread(&state.renderer);

  glfwGetWindowSize(state.window, &state.width, &state.height);
  glfwSetKeyCallback(state.window, onKey);
  glfwSetCharCallback(state.window, onChar);
  glfwSetMouseButtonCallback(state.window, onMouseButton);
  glfwSetCursorPosCallback(state.window, onCursor);
  glfwSetWindowFocusCallback(state.window, onFocus);
  glfwSetWindowSizeCallback(state.window, onSize);
  glfwSetWindowRefreshCallback(state.window, onRefresh);
  ofWatchWindowSessionEnd(state.window, endWithSession);
}

void ofRunApp(std::unique_ptr<ofBaseApp> app) {
  OF_CHECK_THREAD(ofEventThread(), "ofRunApp");
  if (!state.window) return;
  state.app = app.get();
  state.running = &app;
  // A signal or console event ends the loop as Escape does.
  ofSetSessionEndWaker([] { glfwPostEmptyEvent(); });
  app->setup();
  while (!glfwWindowShouldClose(state.window) && !ofSessionEndRequested() && !ofDisplayLost()) {
    // The next frame is recorded only once the last one is on the screen, so the renderer is
    // never more than a frame behind and the status line counts frames actually shown.
    if (!state.renderer.frameInFlight()) ofRunFrame(*app);
    waitForInput();
  }
  ofSetSessionEndWaker(nullptr);
  // The render thread lost its display (its window destroyed under it) while this one's stays.
  if (ofDisplayLost()) ofEndOnLostDisplay();
  app->exit();
  // Read-backs still on their way deliver into the app: they must arrive before it goes.
  ofFinishDrawing();
  state.app = nullptr;
  state.running = nullptr;
  app.reset();
  ofSessionEnded();
  ofCloseWindow();
}

void ofCloseWindow() {
  OF_CHECK_THREAD(ofEventThread(), "ofCloseWindow");
  if (!state.window) return;
  ofFinishDrawing();
  ofAttachRenderThread(nullptr);
  state.renderer.stop();
  // Lost on the way out, as the render thread let its context go: the window can't be closed.
  if (ofDisplayLost()) ofEndOnLostDisplay();
  glfwDestroyWindow(state.window);
  state.window = nullptr;
  // A window made after this one is shown again once its loop runs.
  state.shown = false;
  glfwTerminate();
}

int ofGetWidth() { return state.width; }

ofPresentCounts ofGetPresentCounts() { return state.renderer.presentCounts(); }

int ofGetHeight() { return state.height; }

void ofPrepareFrame() {
  ofSetDrawingSurface(0);
  ofSetupScreenView(state.width, state.height, false);
  clearUnderTheDrawHook();
}

void ofRunFrame(ofBaseApp& app, ofFbo* target) {
  app.update();
  if (target) {
    target->begin();
    clearUnderTheDrawHook();
    app.draw();
    target->end();
    return;
  }
  // Under the loop the window appears after the first update, with the pointer where it
  // already is; a frame run without the loop (tests, benchmarks) leaves the window as it is.
  if (state.running && !state.shown) {
    showFullScreen();
    double x = 0, y = 0;
    glfwGetCursorPos(state.window, &x, &y);
    onCursor(state.window, x, y);
  }
  ofPrepareFrame();
  app.draw();
  ofSubmitFrame();
}
