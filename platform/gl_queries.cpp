/*
 * Sends each driver query through a replaceable pointer, initially set to a thin wrapper over
 * OpenGL or GLX.
 */
#include "platform/gl_queries.h"

#include <GL/glx.h>

static const GLubyte* realExtensionString() { return glGetString(GL_EXTENSIONS); }

static GlProcedure realProcAddress(const char* name) {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

static void realInteger(GLenum name, GLint* value) { glGetIntegerv(name, value); }

const GLubyte* (*queryExtensionString)() = realExtensionString;
GlProcedure (*queryProcAddress)(const char* name) = realProcAddress;
void (*queryInteger)(GLenum name, GLint* value) = realInteger;

void useRealGlQueries() {
    queryExtensionString = realExtensionString;
    queryProcAddress = realProcAddress;
    queryInteger = realInteger;
}
