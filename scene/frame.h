#pragma once
// One frame of the turning cube.
#include <GL/gl.h>

extern float rotationAngle;  // degrees; 0.05 more each frame

// The angle after one more frame: a single-precision step of 0.05, brought
// back by whole turns once the angle grows large, so the step never vanishes.
float nextRotationAngle(float angle);

// The two halves of a frame at a given angle, apart so that a frame can be
// drawn at a chosen angle, or with the units changed before the draw, without
// swapping: prepareFrame clears, sets the model transform, carries `light` (in
// eye coordinates) into tangent space and sets up the three units; drawCube
// draws the six faces.
void prepareFrame(float angle, const GLfloat light[4]);
void drawCube();

// The GLUT display and idle callback: both halves at rotationAngle, with the
// program's lightPosition, then the angle advances, and the swap.
void renderFrame();
