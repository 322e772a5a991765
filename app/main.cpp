// A cube lit per pixel through a normal map, in one pass of three fixed-
// function texture units. Runs until its window is closed.

// GLUT's standard calls: the header that freeglut on either desktop and
// emscripten's GLUT all have under this name.
#include <GL/freeglut_std.h>

#include "app/startup.h"
#include "app/window.h"
#include "platform/system.h"
#include "scene/frame.h"

int main(int argc, char** argv) {
    prepareStandardStreams();  // before GLUT opens its connection to the display
    openWindow(&argc, argv);
    // Callbacks first: GLUT calls none of them before the main loop.
    glutDisplayFunc(renderFrame);
    glutIdleFunc(renderFrame);  // redraw whenever idle: the cube keeps turning
    glutReshapeFunc(reshapeWindow);
    runStartupSequence();
    setFixedState();
    glutMainLoop();
    return 0;
}
