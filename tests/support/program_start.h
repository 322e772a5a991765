#pragma once
// Brings a test process to where the program stands when its main loop
// starts: the program's window, the real start-up sequence with the Data/
// pictures of the repository, the fixed state and the projection of its
// window. No callbacks are registered; the test draws frames itself.
#include <GL/gl.h>

// Fails fatally, before the start-up sequence, if the pictures are missing:
// the sequence would end the process instead. Call it inside
// ASSERT_NO_FATAL_FAILURE so the test stops there too.
void startProgramFromRepository();

// One colour (RGB bytes) uploaded over an existing 2D texture name, size x size.
void uploadSolidTexture(GLuint texture, unsigned char r, unsigned char g, unsigned char b,
                        int size);
