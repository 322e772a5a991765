#include "scene/frame.h"

#include <GL/freeglut_std.h>

#include "bumpmap_facts.h"
#include "render/gl_calls.h"
#include "scene/cube_tables.h"
#include "scene/light_transform.h"
#include "scene/model_transform.h"
#include "scene/texture_pipeline.h"

float rotationAngle = 0.0f;

// Past this many degrees the sum is brought back by whole turns. A float this
// size still resolves the 0.05 step to within a quarter of a percent, while an
// ever-growing sum would stop the cube for good at 2^20 degrees, where 0.05 is
// less than half a unit in the last place.
static const float wrapBound = facts::angleWrap;  // whole turns (cmake/facts.cmake)

float nextRotationAngle(float angle) {
    angle += 0.05f;
    if (angle >= wrapBound) angle -= wrapBound;  // exact: both are near each other
    return angle;
}

void prepareFrame(float angle, const GLfloat light[4]) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -cubeDistance);
    glRotatef(angle, rotationAxis[0], rotationAxis[1], rotationAxis[2]);
    readInverseModelview(angle);
    computeLightVectors(light, inverseModelview, objectLight, tangentLight);
    setupTextureUnits();
}

void drawCube() { drawQuads(cubeIndices, cubeVertexCount); }

void renderFrame() {
    prepareFrame(rotationAngle, lightPosition);
    rotationAngle = nextRotationAngle(rotationAngle);  // this frame shows the old angle
    drawCube();
    glutSwapBuffers();
}
