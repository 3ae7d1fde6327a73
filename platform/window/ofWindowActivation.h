#pragma once
// Called on the event thread.
// Asking the window manager to give the window the keyboard focus and raise it.
struct GLFWwindow;

// Under an X window manager the request carries a real server timestamp: GLFW's own carries
// none, and mutter takes that for a stale request and leaves the focus elsewhere. Without a
// window manager the window takes the focus itself.
void ofActivateWindow(GLFWwindow* window);
