#pragma once
// Catches each frame in the back buffer at the moment the frame asks GLUT to
// swap, before the swap. Linking posix_swap_capture.cpp into a test program
// puts its glutSwapBuffers in front of freeglut's for every call the
// program's libraries make; it reads the back buffer, then forwards to
// freeglut. On Windows win32_swap_capture.cpp does the same through the
// linker's wrapping of freeglut's import.
//
// Why not read the front buffer after the swap: with Mesa's software
// rasteriser under Xvfb the front buffer of a window that the main loop has
// never shown reads back as zeros, and the back buffer after a swap is
// undefined in OpenGL, so neither is a picture a test can trust.
#include <vector>

// The last frame caught: RGBA, bottom row first, the window's size. Empty
// before the first swap.
const std::vector<unsigned char>& lastSwappedFrame();
