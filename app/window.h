#pragma once
// The program's one window, its projection and the OpenGL state that never
// changes after start-up.

#include "bumpmap_facts.h"

// The window as its users, and the scripts that find it on the screen, know
// it (cmake/facts.cmake, where the scripts and the page's tests read it too).
inline constexpr auto& windowTitle = facts::windowTitle;
constexpr int windowX = facts::windowX, windowY = facts::windowY;  // its top left corner on the screen
constexpr int windowWidth = facts::windowWidth, windowHeight = facts::windowHeight;

// glutInit with the command line, then position, size and display mode, then
// glutCreateWindow: afterwards the window's context is current.
void openWindow(int* argc, char** argv);

// The GLUT reshape callback: viewport over the whole window and a 45 degree
// perspective; a height of 0 is taken as 1.
void reshapeWindow(int width, int height);

// Smooth shading, grey clear colour, white current colour, depth test and
// back-face culling.
void setFixedState();
