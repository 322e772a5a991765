#pragma once
// Carries the light, fixed to the viewer, into each face's tangent space.
#include <GL/gl.h>
#include "scene/cube_tables.h"

extern GLfloat inverseModelview[16];                // column-major, as OpenGL reads it back
extern GLfloat objectLight[4];                      // the light in the cube's coordinates
extern GLfloat tangentLight[cubeVertexCount][3];    // per vertex: (T.r, B.r, N.r) towards the light

// Builds the inverse of this frame's model transform on OpenGL's matrix stack
// and reads it into inverseModelview; the modelview matrix is left unchanged.
void readInverseModelview(float angle);

// From a light in eye coordinates (the program's lightPosition, or one the web
// page's reader moved) and an inverse model transform, the object-space light
// and the 24 vertex-to-light vectors in tangent space. Pure: no OpenGL call.
void computeLightVectors(const GLfloat light[4], const GLfloat inverse[16], GLfloat object[4],
                         GLfloat tangent[cubeVertexCount][3]);
