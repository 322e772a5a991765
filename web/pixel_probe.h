#pragma once
// The page's pixel probe (web/pixel_probe.cpp), for the explorer's view
// (web/explorer.cpp), which web/probe.js asks.
#include <GL/gl.h>

// The framebuffer the probe draws into belonged to a context the browser
// took away: it is made again in the new one at the next probe.
void forgetProbeFramebuffer();

// Makes the probe's framebuffer, and before any frame needs it, what the
// emulation makes at a kind of draw's first and asks WebGL about as it does
// (a program for it, with its attributes' and uniforms' places, and vertex
// buffers for its size): the stages that draw from a colour array and the
// lines over the cube, which the program's own frame does not make ready,
// are each drawn twice into one pixel of the probe's framebuffer, so that no
// frame after it waits for the GPU.
// LIGHT: the reader's, in eye coordinates (x, y, z, w).
void prepareProbeAndViews(const GLfloat* light);

// Pixel (x, y), bottom row 0, of the width x height frame the canvas shows,
// drawn at ANGLE with LIGHT: what each stage holds there as the GPU drew it,
// and what it should hold. JSON, or an object with "error" when the probe
// cannot draw or predict.
const char* probePixel(int x, int y, int width, int height, float angle, const GLfloat* light);
