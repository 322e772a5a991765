// The yardstick for the frame rate: the program's window and display mode,
// redrawn as often as the event loop allows, with a frame that only clears
// and swaps. What the program's frame costs beyond this is its own.
#include <GL/freeglut_std.h>

#include <cstdio>

#include "app/window.h"

static void emptyFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitWindowPosition(windowX, windowY);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("empty loop");
    // Which rasteriser the figures belong to.
    std::printf("renderer: %s; version: %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
    std::fflush(stdout);
    glutDisplayFunc(emptyFrame);
    glutIdleFunc(emptyFrame);
    glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    glutMainLoop();
    return 0;
}
