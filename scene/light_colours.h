#pragma once
// The light vectors as per-pixel lighting carried them before normalization
// cube maps: each vertex's tangent-space light vector made unit length and
// biased into a colour, (v / |v| + 1) / 2, which the rasterizer then
// interpolates across the face like any colour. Between the corners the
// interpolated vector is no longer unit length: the stage that uses it
// (scene/stage_frame.h) shows what the cube map is for.
#include <GL/gl.h>

#include "scene/cube_tables.h"

// Per vertex: R, G, B in [0, 1], read by OpenGL as the colour array.
extern GLfloat lightColours[cubeVertexCount][3];

// From the 24 tangent-space light vectors (scene/light_transform.h). Pure: no
// OpenGL call. A zero vector, which the light never makes (it stays outside
// the cube), would give the colour of no direction, (0.5, 0.5, 0.5).
void computeLightColours(const GLfloat tangent[cubeVertexCount][3],
                         GLfloat colours[cubeVertexCount][3]);
