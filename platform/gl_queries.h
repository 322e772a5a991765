#pragma once
// The three questions the capability checks put to the driver and the window
// system. They go through these pointers so that a test can stand in for any
// driver: another extension list, no list at all, a missing entry point or a
// different number of texture units. The program never changes them.
#include <GL/gl.h>

using GlProcedure = void (*)();

// glGetString(GL_EXTENSIONS) by default; null when no context is current.
extern const GLubyte* (*queryExtensionString)();
// The GLX procedure query by default; null when the name is unknown.
extern GlProcedure (*queryProcAddress)(const char* name);
// glGetIntegerv by default.
extern void (*queryInteger)(GLenum name, GLint* value);

// Puts the three real queries back.
void useRealGlQueries();
