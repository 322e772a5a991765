#pragma once
// Whether the driver has the three texture units the frame uses at once.
#include <GL/gl.h>

extern GLint maxTextureUnits;  // what the driver answered; 0 if it wrote nothing

// True when the driver reports at least three texture units.
bool checkTextureUnits();
