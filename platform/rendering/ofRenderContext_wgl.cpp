#include "ofRenderContext.h"

#include <windows.h>

#include <GL/glew.h>
#include <GL/wglew.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

namespace {

class WglContext : public ofRenderContext {
public:
  WglContext(HWND window, HDC dc, HGLRC context) : window_(window), dc_(dc), context_(context) {}
  ~WglContext() override {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context_);
    ReleaseDC(window_, dc_);
  }

  void swapBuffers() override { SwapBuffers(dc_); }

  // GLEW has not been initialised yet on this thread, so the entry point is looked up directly.
  void enableVerticalSync() {
    if (auto f = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(
            reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")))) {
      f(1);
    }
  }

private:
  HWND window_;
  HDC dc_;
  HGLRC context_;
};

// GLFW made the window without a context, so its pixel format is still ours to set, once.
bool setPixelFormat(HDC dc) {
  PIXELFORMATDESCRIPTOR wanted{};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = 24;
  wanted.cAlphaBits = 8;
  wanted.cDepthBits = 24;
  wanted.cStencilBits = 8;
  wanted.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &wanted);
  return format != 0 && SetPixelFormat(dc, format, &wanted);
}

}  // namespace

void ofRenderContext::hintWindow() {
  // GLFW makes the window only; the render thread makes its context for the window's DC.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
}

std::unique_ptr<ofRenderContext> ofRenderContext::create(GLFWwindow* glfwWindow, std::string& error) {
  const HWND window = glfwGetWin32Window(glfwWindow);
  const HDC dc = window ? GetDC(window) : nullptr;
  if (!dc) {
    error = "no OpenGL 2.1 context: the window has no device context";
    return nullptr;
  }
  if (!setPixelFormat(dc)) {
    ReleaseDC(window, dc);
    error = "no OpenGL 2.1 context: no pixel format with depth and stencil for the window";
    return nullptr;
  }
  const HGLRC context = wglCreateContext(dc);
  if (!context) {
    ReleaseDC(window, dc);
    error = "no OpenGL 2.1 context: the WGL context could not be created";
    return nullptr;
  }
  if (!wglMakeCurrent(dc, context)) {
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    error = "no OpenGL 2.1 context: the WGL context cannot draw into the window";
    return nullptr;
  }
  auto made = std::make_unique<WglContext>(window, dc, context);
  made->enableVerticalSync();
  return made;
}
