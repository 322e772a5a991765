#pragma once
// The few OpenGL calls whose form differs between a desktop driver and the
// browser, where WebGL 1 runs under emscripten's emulation of the fixed-
// function calls. On the desktop each is the one call the program always made
// (desktop_gl_calls.cpp); the web build answers them in web_gl_calls.cpp.
#include <GL/gl.h>

// The internal format of every texture made from GL_RGB bytes: GL_RGBA8 on
// the desktop. WebGL 1 makes a texture only in the format of its data.
GLint textureInternalFormat();

// glVertexPointer, and glTexCoordPointer on the active client unit, for a
// table of `rows` rows of `size` GLints, tightly packed: GL_INT data on the
// desktop. WebGL reads no integer arrays, so the web build hands over a float
// copy, made the first time it meets the table: it must be a constant table,
// unchanged for the whole run.
void vertexPointerOfInts(GLint size, const GLint* table, GLsizei rows);
void texCoordPointerOfInts(GLint size, const GLint* table, GLsizei rows);

// Makes what the platform's drawing needs of its own, once the context is
// current and before the first frame, so that the first draw need not: on
// the desktop nothing; the web build compiles and links the shader program
// that stands in for the texture units. What fails is said once, and the
// draws then draw nothing.
void prepareDrawing();

// Draws `count` unsigned-byte indices into the client arrays as quads, four
// indices a quad: glDrawElements(GL_QUADS, ...) on the desktop. The browser
// has neither quads nor texture combiners; the web build draws through a
// shader program of its own that computes what the texture units are set to.
void drawQuads(const GLubyte* indices, GLsizei count);

// glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST). WebGL always interpolates
// with perspective and refuses the hint, so the web build leaves it out.
void hintNicestPerspective();

// The name that stands for the required extension `name` in this platform's
// extension string, or null where only the name itself counts.
const char* extensionStandIn(const char* name);

// What this platform's drawing needs besides OpenGL, looked up once, at the
// start of start-up: null when it is all there, otherwise the message that
// start-up ends with. A desktop needs nothing more. The web build reads the
// texture units' state through a function internal to emscripten's
// emulation, which another emscripten may not have.
const char* missingDrawingSupport();
