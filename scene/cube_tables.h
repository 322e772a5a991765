#pragma once
// The cube, its tangent frames and the light, as constant tables that OpenGL
// reads in place every frame (so they have static storage and fixed addresses).
#include <GL/gl.h>

constexpr int cubeFaceCount = 6;
constexpr int cubeVertexCount = 24;  // four a face, face f owns 4f to 4f + 3

extern const GLint cubeVertices[cubeVertexCount][3];   // x, y, z on the cube of edge 2
extern const GLint cubeTexCoords[cubeVertexCount][2];  // s, t
extern const GLubyte cubeIndices[cubeVertexCount];     // 0 to 23: six quads in one draw
// Per face, row by row: tangent T (s grows), binormal B (t grows), normal N.
extern const GLfloat tangentFrames[cubeFaceCount][3][3];
extern const GLfloat lightPosition[4];  // a point light in eye coordinates
