#pragma once
// OpenGL's state read back one value a call, for the tests that check what
// the program left set. Each starts from -1 (or a null pointer), which none
// of the values read here can be, so a query that writes nothing (an
// unknown name, no current context) shows as a wrong value, not a lucky one.
#include <GL/gl.h>

namespace glstate {

// glGetIntegerv of a one-value name.
inline GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// The active unit's texture environment: glGetTexEnviv, glGetTexEnvfv.
inline GLint texEnv(GLenum name) {
    GLint value = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}
inline GLfloat texEnvFloat(GLenum name) {
    GLfloat value = -1.0f;
    glGetTexEnvfv(GL_TEXTURE_ENV, name, &value);
    return value;
}

// The bound texture of `target`: glGetTexParameteriv, and of one of its
// levels (a cube map's face for `target`) glGetTexLevelParameteriv.
inline GLint texParameter(GLenum target, GLenum name) {
    GLint value = -1;
    glGetTexParameteriv(target, name, &value);
    return value;
}
inline GLint levelParameter(GLenum target, GLint level, GLenum name) {
    GLint value = -1;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

// glGetPointerv: a client array's address.
inline const GLvoid* pointer(GLenum name) {
    GLvoid* value = nullptr;
    glGetPointerv(name, &value);
    return value;
}

}  // namespace glstate
