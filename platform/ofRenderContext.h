#pragma once
// The OpenGL context the render thread draws with, made for the window and current on the
// render thread only. How it is made is the one thing that differs between window systems:
// on X11 the renderer has an X connection of its own, so that swapping buffers (which holds
// that connection's lock while the frame is copied) never delays the event thread's reading
// of input; on Windows a WGL context is made for the window's device context on the render
// thread, while the event thread keeps the window and its messages.
#include <memory>
#include <string>

struct GLFWwindow;

class ofRenderContext {
public:
  // The window hints to give GLFW before it makes the window this context will draw into.
  static void hintWindow();
  // Called on the render thread: a context with 8-bit RGBA, a 24-bit depth and 8-bit stencil
  // buffer, double buffered, current on this thread from now on. Null with `error` saying why.
  static std::unique_ptr<ofRenderContext> create(GLFWwindow* window, std::string& error);

  virtual ~ofRenderContext() = default;
  // Paced by vertical sync where the display has it.
  virtual void swapBuffers() = 0;
};
