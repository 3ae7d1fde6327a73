#include "ofWindowActivation.h"

#include <GLFW/glfw3.h>

// Windows' foreground request needs no timestamp.
void ofActivateWindow(GLFWwindow* window) { glfwFocusWindow(window); }
