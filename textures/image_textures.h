#pragma once
// The colour texture and the normal map, read from Data/ at start-up (their
// names are facts::colourPicture and facts::normalMap).
#include <GL/gl.h>
#include "bmp/image_record.h"

// The two texture names, one glGenTextures call's worth, and which is which.
extern GLuint imageTextures[2];
constexpr int colourTexture = 0;     // the colour picture, modulated onto the lit cube by unit 2
constexpr int normalMapTexture = 1;  // the normal map, the normals unit 0 samples

// Null for a null name or a file that cannot be opened, else what the BMP
// loader gives (which has reported its own refusals). A file that is not
// there gets one line on standard error naming it and the folder it was
// looked for in; one that is there but may not be opened gets none.
ImageRecord* loadBitmap(const char* fileName);

// 1 when both pictures were read and uploaded, 0 otherwise.
int loadTextures();
