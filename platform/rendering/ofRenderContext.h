#pragma once
// Made and used on the render thread (hintWindow: on the event thread, before the window).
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
  // Paced by vertical sync where the display has it. The back buffer's content is undefined
  // afterwards.
  virtual void swapBuffers() = 0;
  // Whether presentRegion can be used: a copy from the back buffer to the window that keeps
  // the back buffer as it is, so that the next frame only redraws what changes.
  virtual bool canPresentRegion() const { return false; }
  // Copies the rectangle [left, right) x [bottom, top) of the back buffer, in rows counted
  // from the window's bottom, to the window. Not paced.
  virtual void presentRegion(int left, int bottom, int width, int height) {
    (void)left, (void)bottom, (void)width, (void)height;
  }
};
