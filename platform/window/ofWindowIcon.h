#pragma once
// The window's icon: the program's own, the PNG the desktop entry's icon is, built into the
// program so that a portable copy shows it too. Called on the event thread.
struct GLFWwindow;

// Gives `window` the icon; a picture that cannot be decoded leaves the system's icon and logs
// one warning.
void ofSetWindowIcon(GLFWwindow* window);
