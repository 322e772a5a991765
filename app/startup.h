#pragma once
// Everything the first frame needs that depends on the window's context:
// what the platform's drawing needs (on the web, from emscripten), the two
// image textures, the capability checks and the normalization cube map. The
// first step that fails ends the process through fatalExit.
void runStartupSequence();
