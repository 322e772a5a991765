#pragma once
// Opens the program's own window (same position, size, mode and title) in a
// test process, so that GL state can be read back. Once per process: GLUT
// cannot be initialised twice.
void openTestWindow();

// Reads RGBA pixels, bottom row first, from the current read buffer (the back
// buffer of a double-buffered window unless the caller chose another).
void readFramePixels(unsigned char* rgba, int width, int height);
