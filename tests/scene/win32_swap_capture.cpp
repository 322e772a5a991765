#include "tests/scene/swap_capture.h"

#include <GL/freeglut.h>

#include "app/window.h"
#include "tests/support/gl_window.h"

// On Windows the program's libraries call freeglut through the pointer that
// its DLL's import table holds (__imp_glutSwapBuffers), in front of which no
// function of ours can stand. The linker sends every use of that pointer to
// ours instead (-Wl,--wrap=__imp_glutSwapBuffers); the table's own entry is
// still reached as __real___imp_glutSwapBuffers.
extern "C" void(__stdcall* __real___imp_glutSwapBuffers)();

static std::vector<unsigned char> captured;

const std::vector<unsigned char>& lastSwappedFrame() { return captured; }

static void __stdcall captureThenSwap() {
    captured.resize(static_cast<std::size_t>(windowWidth * windowHeight * 4));
    glReadBuffer(GL_BACK);
    readFramePixels(captured.data(), windowWidth, windowHeight);
    __real___imp_glutSwapBuffers();
}

extern "C" {
void(__stdcall* __wrap___imp_glutSwapBuffers)() = captureThenSwap;
}
