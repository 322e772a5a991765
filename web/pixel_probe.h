#pragma once
// The page's pixel probe (web/pixel_probe.cpp; web/probe.js asks it).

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
void prepareProbeAndViews();
