#pragma once
// Where the cube stands and how it turns. The frame applies the model
// transform Translate(0, 0, -cubeDistance) * Rotate(angle, rotationAxis), and
// the light transform builds its inverse from the same two values.

constexpr float cubeDistance = 6.0f;  // the cube's centre, in units in front of the eye
// Unnormalised: OpenGL normalises it to (1, 3, 0) / sqrt(10), a tilt of 18.4
// degrees from the y axis towards the x axis.
constexpr float rotationAxis[3] = {0.1f, 0.3f, 0.0f};
