#pragma once
// One frame of the turning cube.

extern float rotationAngle;  // degrees; 0.05 more each frame

// The angle after one more frame: a single-precision step of 0.05, brought
// back by whole turns once the angle grows large, so the step never vanishes.
float nextRotationAngle(float angle);

// The GLUT display and idle callback.
void renderFrame();
