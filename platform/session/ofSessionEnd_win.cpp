#include <windows.h>
// After windows.h, which they need.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ofEndAtOnce.h"
#include "ofLog.h"
#include "ofSessionEnd.h"
#include "ofTemporaryFiles.h"
#include "ofWideText.h"

namespace {

// The system ends the process about 5 s after a close event (logoff and shutdown give as much
// or more); what is not done by then is given up in time to remove the temporary files.
constexpr auto kEndingBound = std::chrono::milliseconds(4000);
// Enough for the note-offs to reach the receivers; well inside the second left after the bound.
constexpr auto kNoteOffBound = std::chrono::milliseconds(200);

// Never destroyed: an event may come while the program's statics go away.
struct Session {
  std::atomic<bool> requested{false};
  std::mutex mutex;
  std::condition_variable endedChanged;
  bool ended = false;
  void (*wake)() = nullptr;
};
Session& session() {
  static Session* const instance = new Session;
  return *instance;
}

const char* eventName(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return "Ctrl+C";
    case CTRL_BREAK_EVENT: return "Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "the console's close";
    case CTRL_LOGOFF_EVENT: return "logoff";
    case CTRL_SHUTDOWN_EVENT: return "shutdown";
    default: return "a console event";
  }
}

// The window's procedure as GLFW made it, and the end in place for a session that ends.
WNDPROC glfwWindowProc = nullptr;
void (*endInPlace)() = nullptr;

// True for the first request.
bool requestEnd(const char* what) {
  Session& s = session();
  if (s.requested.exchange(true)) return false;
  ofLogNotice("ofSessionEnd") << "ending on " << what;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.wake) s.wake();
  return true;
}

LRESULT CALLBACK onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) {
    // Ended as after Escape, if the loop gets to run before the session ends.
    requestEnd("logoff or shutdown");
    return TRUE;
  }
  if (message == WM_ENDSESSION && wParam) {
    // The session ends once this returns, and the loop would not get back to its end.
    if (endInPlace) endInPlace();
    ofSessionEnded();
    ofFlushLog();
    ExitProcess(0);
  }
  return CallWindowProcW(glfwWindowProc, window, message, wParam, lParam);
}

void giveUp(const char* why, DWORD event) {
  ofRunEndAtOnceSteps(kNoteOffBound);
  const int removed = ofRemoveTemporariesInFlight();
  ofLogError("ofSessionEnd") << eventName(event) << why << ": ending at once"
                             << (removed > 0 ? ", the saves in flight are lost" : "");
  ofFlushLog();
}

// Runs on a thread the system makes for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (!requestEnd(eventName(event))) {
    giveUp(" while ending", event);
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
  }
  Session& s = session();
  std::unique_lock<std::mutex> lock(s.mutex);
  // Ctrl+C and Ctrl+Break leave the process be once handled.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // For the others the process ends when this returns: wait for the loop's ending, then for
  // the entry point to return, which ends the process with its own status.
  if (s.endedChanged.wait_for(lock, kEndingBound, [&] { return s.ended; })) {
    lock.unlock();
    Sleep(INFINITE);
  }
  lock.unlock();
  giveUp(" gives no more time", event);
  return TRUE;
}

}  // namespace

void ofWatchSessionEnd() {
  if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
    ofLogError("ofSessionEnd") << "couldn't watch the console's events: " << ofSystemErrorText(GetLastError());
  }
}

bool ofSessionEndRequested() { return session().requested.load(); }

void ofSetSessionEndWaker(void (*wake)()) {
  std::lock_guard<std::mutex> lock(session().mutex);
  session().wake = wake;
}

void ofSessionEnded() {
  Session& s = session();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ended = true;
  }
  s.endedChanged.notify_all();
}

void ofWatchWindowSessionEnd(GLFWwindow* window, void (*endNow)()) {
  endInPlace = endNow;
  const HWND handle = glfwGetWin32Window(window);
  glfwWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(onWindowMessage)));
}
