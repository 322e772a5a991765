#include "caps/texture_units.h"

#include <GL/gl.h>
// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

#include "render/gl_queries.h"

GLint maxTextureUnits = 0;

bool checkTextureUnits() {
    // A driver that rejects the query writes nothing, leaving 0: too few.
    queryInteger(GL_MAX_TEXTURE_UNITS_ARB, &maxTextureUnits);
    return maxTextureUnits >= 3;
}
