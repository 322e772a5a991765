// The desktop's OpenGL: every call as the fixed-function pipeline takes it.
#include "render/gl_calls.h"

// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

GLint textureInternalFormat() { return GL_RGBA8; }

void vertexPointerOfInts(GLint size, const GLint* table, GLsizei) {
    glVertexPointer(size, GL_INT, 0, table);
}

void texCoordPointerOfInts(GLint size, const GLint* table, GLsizei) {
    glTexCoordPointer(size, GL_INT, 0, table);
}

// The driver makes what the fixed-function pipeline needs itself.
void prepareDrawing() {}

void drawQuads(const GLubyte* indices, GLsizei count) {
    glDrawElements(GL_QUADS, count, GL_UNSIGNED_BYTE, indices);
}

void hintNicestPerspective() { glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST); }

// A desktop driver names each extension it offers.
const char* extensionStandIn(const char*) { return nullptr; }

// The driver's own calls are all that the desktop's drawing uses.
const char* missingDrawingSupport() { return nullptr; }
