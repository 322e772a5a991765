#pragma once
// The web page's side of a WebGL context that the browser took away and gave
// back empty (render/web_gl_calls.cpp).

// Forgets every object of the lost context that the renderer and
// emscripten's emulation of the fixed-function calls hold (the texture
// units' program, the emulation's own programs and buffers), so that each is
// made again in the new one when next needed. The program's own textures are
// the caller's to make again.
void forgetLostContextObjects();
