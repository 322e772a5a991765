#pragma once
// The three questions the capability checks put to the driver and the window
// system. They go through these pointers so that a test can stand in for any
// driver: another extension list, no list at all, a missing entry point or a
// different number of texture units. The program never changes them.
#include <GL/gl.h>

#include "platform/system.h"

// glGetString(GL_EXTENSIONS) by default; null when no context is current.
extern const GLubyte* (*queryExtensionString)();
// The window system's procedure query by default. It may answer null for a
// name it does not know, but need not: the common GL dispatch library
// (libglvnd) answers a callable stub for any name, so a non-null answer only
// means something where the extension list names the function.
extern GlProcedure (*queryProcAddress)(const char* name);
// glGetIntegerv by default.
extern void (*queryInteger)(GLenum name, GLint* value);

// Puts the three real queries back.
void useRealGlQueries();
