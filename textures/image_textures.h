#pragma once
// The colour texture and the normal map, read from Data/ at start-up.
#include <GL/gl.h>
#include "platform/image_record.h"

// [0] the colour texture (Data/white.bmp), [1] the normal map (Data/normal3.bmp).
extern GLuint imageTextures[2];

// Null for a null name or a file that cannot be opened (silently), else what
// the BMP loader gives (which has reported its own refusals).
ImageRecord* loadBitmap(const char* fileName);

// 1 when both pictures were read and uploaded, 0 otherwise.
int loadTextures();
