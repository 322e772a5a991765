#pragma once
// What the texture units should make of one pixel of a frame, worked out on
// the processor from what that frame handed OpenGL: the inverse model
// transform it read back, its 24 tangent-space light vectors, the two
// pictures and the normalization cube map's texels. The web page's pixel
// probe shows it beside what the GPU drew at that pixel, and says where the
// two differ by more than an honest 8-bit pipeline may: every tolerance is
// the one the tests hold the drawn frames to. Pure: no OpenGL call.
#include <GL/gl.h>

#include "bmp/image_record.h"
#include "scene/cube_tables.h"

// How the rasterizer cuts a face's quad (its vertices 0 to 3) into two
// triangles, along the diagonal from vertex 0 to 2 or from 1 to 3. The light
// vectors and the texture coordinates are affine across a face and come out
// the same either way; the light colours of the stage without the cube map
// do not. emscripten's emulation of quads on WebGL cuts along 0-2.
enum class QuadCut { diagonal02, diagonal13 };

// Colours and texels in bytes (0 to 255, not rounded); vectors unbiased.
struct PixelPrediction {
    int face = -1;          // -1: the pixel's centre misses the cube (the background)
    bool nearEdge = false;  // a neighbour's centre sees another face or the background
    double s = 0, t = 0;    // the face's texture coordinates there
    double lightVector[3] = {};  // towards the light, along T, B and N, as interpolated
    double normal[3] = {};       // unit 0: the normal map's filtered texel
    double light[3] = {};        // unit 1: the cube map's filtered texel at lightVector
    double dot3Unclamped = 0;    // 4 ((light - 1/2) . (normal - 1/2)), of the bytes the
    double dot3 = 0;             // combiner takes; clamped to [0, 1]
    double colour[3] = {};       // unit 2: the colour picture's filtered texel
    double final[3] = {};        // the pixel: the DOT3 term, as a byte, times the colour
    // The stage without the cube map: the light colours interpolated (a
    // biased vector, shortened between the corners), its length unbiased,
    // and its DOT3 with the normal.
    double lightColour[3] = {};
    double lightColourLength = 0;
    double interpolatedDot3Unclamped = 0, interpolatedDot3 = 0;
    // How far a drawn value may be from the prediction, in bytes.
    double normalTolerance = 0, lightTolerance = 0, dot3Tolerance = 0, colourTolerance = 0;
    double finalTolerance[3] = {};
    double lightColourTolerance = 0, interpolatedDot3Tolerance = 0;
};

// Pixel (px, py), bottom row 0, of a width x height frame drawn through the
// program's projection, with `inverse` the frame's inverse model transform
// (column-major, scene/light_transform.h's inverseModelview) and `tangent`
// its light vectors; `lightColours` are theirs as scene/light_colours.h
// makes them. The pictures are image records (RGB, bottom row first),
// sampled as OpenGL samples them: linear, repeating.
PixelPrediction predictPixel(int px, int py, int width, int height, const GLfloat inverse[16],
                             const GLfloat tangent[cubeVertexCount][3],
                             const GLfloat lightColours[cubeVertexCount][3],
                             const ImageRecord& normals, const ImageRecord& colours, QuadCut cut);
