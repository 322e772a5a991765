#include "app/window.h"

#include <GL/glu.h>
#include <GL/freeglut_std.h>

#include "platform/system.h"
#include "render/gl_calls.h"

void openWindow(int* argc, char** argv) {
    glutInit(argc, argv);
    // Set after glutInit, so they win over any -geometry on the command line.
    glutInitWindowPosition(windowX, windowY);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow(windowTitle);  // makes the window's context current
    showWindowTitle(windowTitle);
}

void reshapeWindow(int width, int height) {
    if (height == 0) height = 1;  // keeps the aspect ratio finite
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 1000.0);
    // The frame works on the modelview matrix and never switches modes itself.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setFixedState() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    // Lighting stays off, so this white is every fragment's primary colour and
    // unit 0 passes the normal map through unchanged.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    hintNicestPerspective();
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    // Default culling: back faces go, counter-clockwise faces are front faces.
    glEnable(GL_CULL_FACE);
}
