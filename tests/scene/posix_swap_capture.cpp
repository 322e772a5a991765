/*
 * Defines glutSwapBuffers itself, so a call first copies the back buffer into the vector that
 * lastSwappedFrame hands out, then swaps.
 */
#include "tests/scene/swap_capture.h"

#include <GL/freeglut.h>
#include <dlfcn.h>

#include <cstdlib>

#include "app/window.h"
#include "tests/support/gl_window.h"

static std::vector<unsigned char> captured;

const std::vector<unsigned char>& lastSwappedFrame() { return captured; }

void glutSwapBuffers() {
    captured.resize(static_cast<std::size_t>(windowWidth * windowHeight * 4));
    glReadBuffer(GL_BACK);
    readFramePixels(captured.data(), windowWidth, windowHeight);
    using Swap = void (*)();
    // RTLD_NEXT searches only the libraries after this one, so the lookup cannot find this
    // function and recurse.
    static const Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    if (realSwap == nullptr) std::abort();  // freeglut not loaded: nothing to forward to
    realSwap();
}
