#pragma once
// The page's pixel probe (web/pixel_probe.cpp; web/probe.js asks it).

// The framebuffer the probe draws into belonged to a context the browser
// took away: it is made again in the new one at the next probe.
void forgetProbeFramebuffer();

// Makes the probe's framebuffer, and before any frame needs it, what the
// emulation makes at a view's first draw and asks WebGL about as it does (a
// program for each kind of draw, with its attributes' and uniforms'
// places, and the vertex buffers for its size): each view the explorer and
// the probe draw (the stages, the lines) is drawn twice into one pixel of
// the probe's framebuffer, so that no frame after it waits for the GPU.
void prepareProbeAndViews();
