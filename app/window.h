#pragma once
// The program's one window, its projection and the OpenGL state that never
// changes after start-up.

// The window as its users, and the scripts that find it on the screen, know it.
inline constexpr char windowTitle[] = "Velmo's Per-Pixel Bumpmapping Tutorial";
constexpr int windowX = 100, windowY = 100;  // its top left corner on the screen
constexpr int windowWidth = 800, windowHeight = 600;

// glutInit with the command line, then position, size and display mode, then
// glutCreateWindow: afterwards the window's context is current.
void openWindow(int* argc, char** argv);

// The GLUT reshape callback: viewport over the whole window and a 45 degree
// perspective; a height of 0 is taken as 1.
void reshapeWindow(int width, int height);

// Smooth shading, grey clear colour, white current colour, depth test and
// back-face culling.
void setFixedState();
