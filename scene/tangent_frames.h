#pragma once
// Each face's tangent frame drawn as three short lines from the face's
// centre, coloured as the normal map's channels store them: the tangent T
// red, the binormal B green, the normal N blue; and each vertex's vector
// towards the light as a yellow line from the vertex. They
// are drawn in the frame that drew the cube, after it, in its model
// transform and with its depth buffer, so the cube hides what lies behind it.
#include <GL/gl.h>

#include "scene/cube_tables.h"

// In the cube's units (a face is 2 across).
constexpr float frameLineLength = 0.5f;
constexpr float lightLineLength = 0.5f;
// The frame's lines start this far above their face, so that the depth test
// keeps T and B, which lie along the face, in front of it.
constexpr float frameLineLift = 0.02f;

// Two ends a line: three lines a face, one a vertex.
constexpr int frameLineEnds = cubeFaceCount * 3 * 2;
constexpr int lightLineEnds = cubeVertexCount * 2;

// The frames' lines in the cube's coordinates, face by face, T, B then N,
// each from its start to its end, with the colour of each end. Pure: no
// OpenGL call, and the same every frame.
void tangentFrameLines(GLfloat ends[frameLineEnds][3], GLfloat colours[frameLineEnds][3]);

// The light vectors' lines, vertex by vertex, for the light at `object` in
// the cube's coordinates (scene/light_transform.h's objectLight). Pure.
void lightVectorLines(const GLfloat object[4], GLfloat ends[lightLineEnds][3],
                      GLfloat colours[lightLineEnds][3]);

// Draws the lines of every face's frame (with `frames`) and of every
// vertex's light vector (with `lightVectors`) into the frame that
// prepareFrame (scene/frame.h) set up and drawCube drew, with the light that
// frame carried (objectLight). The units are turned off and their
// coordinates left unread for the lines; the next frame sets them up again.
// The colour array and the current colour are put back as the frame takes
// them.
void drawTangentFrames(bool frames, bool lightVectors);
