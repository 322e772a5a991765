/*
 * Points the three replaceable queries at the real calls from program start, so useRealGlQueries
 * matters only after one was replaced.
 */
#include "render/gl_queries.h"

static const GLubyte* realExtensionString() { return glGetString(GL_EXTENSIONS); }

// On 32-bit Windows glGetIntegerv is __stdcall, so queryInteger's plain pointer type could not
// hold its address directly.
static void realInteger(GLenum name, GLint* value) { glGetIntegerv(name, value); }

const GLubyte* (*queryExtensionString)() = realExtensionString;
GlProcedure (*queryProcAddress)(const char* name) = windowSystemProcAddress;
void (*queryInteger)(GLenum name, GLint* value) = realInteger;

void useRealGlQueries() {
    queryExtensionString = realExtensionString;
    queryProcAddress = windowSystemProcAddress;
    queryInteger = realInteger;
}
