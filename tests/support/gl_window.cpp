/*
 * Opens the window at most once per process and reads drawn frames back into the caller's buffer.
 */
#include "tests/support/gl_window.h"

#include <GL/gl.h>

#include "app/window.h"

void openTestWindow() {
    static bool open = false;
    if (open) return;
    static char program[] = "bumpmap_test";
    static char* argv[] = {program, nullptr};
    int argc = 1;
    openWindow(&argc, argv);
    open = true;
}

void readFramePixels(unsigned char* rgba, int width, int height) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // 4 is OpenGL's initial value, put back for later reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}
