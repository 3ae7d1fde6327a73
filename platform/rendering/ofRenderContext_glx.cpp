/*
 * Makes the render thread's GLX context on a second X connection to the same display GLFW uses. It
 * picks the framebuffer configuration whose visual is the window's own and makes the context
 * current on the window. It then asks for a swap interval of one through the first swap-control
 * extension the screen lists, and looks up the Mesa partial-copy entry point. GlxContext owns the
 * connection and the context and undoes both in reverse order. Once setup is done, the connection
 * is synced and passed to ofTakeErrorsAsDisplayLoss.
 */
#include "ofRenderContext.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <cstring>

#include "ofDisplayLoss.h"

namespace {

// The extension string is space-separated, and strstr alone would also match a name that is only
// the prefix of a longer one. Each hit therefore counts only when it is bounded by the start or a
// space and by a space or the end. For example, in "GLX_EXT_swap_control_tear
// GLX_EXT_swap_control" the hit at 0 is followed by '_' and is skipped; the hit at 26 follows a
// space and ends at '\0', so it matches.
bool hasExtension(Display* display, int screen, const char* name) {
  const char* list = glXQueryExtensionsString(display, screen);
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

class GlxContext : public ofRenderContext {
public:
  GlxContext(Display* display, Window window, GLXContext context)
      : display_(display), window_(window), context_(context) {}
  // The context is made non-current before it is destroyed, and the connection is closed last
  // because both calls go through it.
  ~GlxContext() override {
    glXMakeCurrent(display_, None, nullptr);
    glXDestroyContext(display_, context_);
    XCloseDisplay(display_);
  }

  void swapBuffers() override { glXSwapBuffers(display_, window_); }

  // This is null when the extension is not listed or its lookup failed, and presentRegion must
  // only be called when this returns true.
  bool canPresentRegion() const override { return copySubBuffer_ != nullptr; }
  void presentRegion(int left, int bottom, int width, int height) override {
    copySubBuffer_(display_, window_, left, bottom, width, height);
  }

  // Mesa's copy of a part of the back buffer: with a software renderer in a virtual X server
  // the swap copies the whole window through the X server, this only the part that changed.
  void findCopySubBuffer() {
    // glXGetProcAddressARB may hand back an address for names the server does not support, so only
    // a listed extension is trusted.
    if (!hasExtension(display_, DefaultScreen(display_), "GLX_MESA_copy_sub_buffer")) return;
    copySubBuffer_ = reinterpret_cast<CopySubBuffer>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  }

  // Only the first listed extension is used, with an interval of one refresh per swap; when none
  // is listed, swaps stay unpaced. The MESA and SGI forms act on the current drawable, so this
  // must run after glXMakeCurrent.
  void enableVerticalSync() {
    const int screen = DefaultScreen(display_);
    const auto address = [](const char* name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)); };
    if (hasExtension(display_, screen, "GLX_EXT_swap_control")) {
      if (auto f = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(address("glXSwapIntervalEXT"))) f(display_, window_, 1);
    } else if (hasExtension(display_, screen, "GLX_MESA_swap_control")) {
      if (auto f = reinterpret_cast<int (*)(unsigned int)>(address("glXSwapIntervalMESA"))) f(1);
    } else if (hasExtension(display_, screen, "GLX_SGI_swap_control")) {
      if (auto f = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(address("glXSwapIntervalSGI"))) f(1);
    }
  }

private:
  using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

  Display* display_;
  Window window_;
  GLXContext context_;
  // Stays null until findCopySubBuffer finds the extension.
  CopySubBuffer copySubBuffer_ = nullptr;
};

// A configuration that can draw into the window as GLFW made it: the window's own visual.
GLXFBConfig configForWindow(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
  const VisualID visual = XVisualIDFromVisual(attributes.visual);
  const int wanted[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                        GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, None};
  int count = 0;
  // glXChooseFBConfig returns the configurations that meet these minimums. The loop takes the
  // first whose visual id equals the window's, because a context made for another visual cannot be
  // made current on this window.
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
  GLXFBConfig chosen = nullptr;
  for (int i = 0; i < count && !chosen; ++i) {
    int id = 0;
    if (glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &id) == Success && static_cast<VisualID>(id) == visual) {
      chosen = configs[i];
    }
  }
  // Only the array is freed; the chosen handle stays usable.
  if (configs) XFree(configs);
  return chosen;
}

}  // namespace

void ofRenderContext::hintWindow() {
  // GLFW makes the window only; the render thread makes its context on a connection of its own.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
}

std::unique_ptr<ofRenderContext> ofRenderContext::create(GLFWwindow* glfwWindow, std::string& error) {
  Display* shared = glfwGetX11Display();
  const Window window = glfwGetX11Window(glfwWindow);
  // Opening the same display string reaches the same server. Without GLFW's connection there is
  // nothing to copy, and this takes the error path.
  Display* display = shared ? XOpenDisplay(DisplayString(shared)) : nullptr;
  if (!display) {
    error = "no OpenGL 2.1 context: cannot open a second connection to the display";
    return nullptr;
  }
  const GLXFBConfig config = configForWindow(display, window);
  if (!config) {
    XCloseDisplay(display);
    error = "no OpenGL 2.1 context: no GLX configuration with depth and stencil for the window's visual";
    return nullptr;
  }
  // The context is direct-rendering and shares no objects with any other context.
  const GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
  if (!context) {
    XCloseDisplay(display);
    error = "no OpenGL 2.1 context: the GLX context could not be created";
    return nullptr;
  }
  // On each failure, everything made so far is undone in reverse order before returning null.
  if (!glXMakeCurrent(display, window, context)) {
    glXDestroyContext(display, context);
    XCloseDisplay(display);
    error = "no OpenGL 2.1 context: the GLX context cannot draw into the window";
    return nullptr;
  }
  // From here on, GlxContext's destructor owns the context and the connection.
  auto made = std::make_unique<GlxContext>(display, window, context);
  made->enableVerticalSync();
  made->findCopySubBuffer();
  // From here on an error means the window has gone (xkill, another client destroyed it).
  XSync(display, False);
  ofTakeErrorsAsDisplayLoss(display);
  return made;
}
