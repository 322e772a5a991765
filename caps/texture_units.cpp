#include "caps/texture_units.h"

#include "platform/gl_queries.h"

GLint maxTextureUnits = 0;

bool checkTextureUnits() {
    // A driver that rejects the query writes nothing, leaving 0: too few.
    queryInteger(GL_MAX_TEXTURE_UNITS_ARB, &maxTextureUnits);
    return maxTextureUnits >= 3;
}
