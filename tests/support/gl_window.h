#pragma once
// Opens the program's own window (same position, size, mode and title) in a
// test process, so that GL state can be read back. Once per process: GLUT
// cannot be initialised twice.
void openTestWindow();

// Reads the pixels of the back buffer of the last frame drawn (before the
// swap has been made visible, the front buffer after it): RGBA, bottom row
// first, the whole 800x600 window.
void readFramePixels(unsigned char* rgba, int width, int height);
