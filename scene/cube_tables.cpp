#include "scene/cube_tables.h"

#include "bumpmap_facts.h"

// Face f owns vertices 4f to 4f + 3, counter-clockwise seen from outside, so
// every face is a front face under OpenGL's default winding.
const GLint cubeVertices[cubeVertexCount][3] = {
    {-1, -1, 1},  {1, -1, 1},   {1, 1, 1},    {-1, 1, 1},    // 0 front  z = +1
    {1, -1, -1},  {-1, -1, -1}, {-1, 1, -1},  {1, 1, -1},    // 1 back   z = -1
    {-1, 1, 1},   {1, 1, 1},    {1, 1, -1},   {-1, 1, -1},   // 2 top    y = +1
    {-1, -1, -1}, {1, -1, -1},  {1, -1, 1},   {-1, -1, 1},   // 3 bottom y = -1
    {1, -1, 1},   {1, -1, -1},  {1, 1, -1},   {1, 1, 1},     // 4 right  x = +1
    {-1, -1, -1}, {-1, -1, 1},  {-1, 1, 1},   {-1, 1, -1},   // 5 left   x = -1
};

// Every face shows the whole image once, its first vertex at the origin.
const GLint cubeTexCoords[cubeVertexCount][2] = {
    {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1},
    {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1},
    {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1},
};

const GLubyte cubeIndices[cubeVertexCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
};

// T runs along s (first to second vertex), B along t (first to fourth
// vertex), N = T x B points out. The normal map is read in these frames.
const GLfloat tangentFrames[cubeFaceCount][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // front
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // back
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},    // top
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // bottom
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},    // right
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},    // left
};

// A point (w = 1) where cmake/facts.cmake puts it; it stays fixed to the
// viewer while the cube turns.
const GLfloat lightPosition[4] = {facts::lightPosition[0], facts::lightPosition[1],
                                  facts::lightPosition[2], 1};
