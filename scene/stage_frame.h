#pragma once
// Stills of the cube at a chosen angle, drawn by the program's own frame code
// with one stage of its texture units shown: the stage pictures' tool
// (docs/stages/) and the web page's explorer draw them both.
#include <GL/gl.h>

enum class StageFrame {
    final,         // the complete frame of the three units
    normalMap,     // unit 0 alone: the normal map on the faces
    lightVectors,  // unit 1 alone: its cube-map sample, what the DOT3 receives
    dot3,          // units 0 and 1: N . L before the colour
    // Unit 0 alone forms the DOT3 of the normal map with the light vectors
    // carried in the primary colour (scene/light_colours.h), without the
    // cube map: N . L with the interpolated, shortened vector, which darkens
    // each face towards its middle.
    interpolatedDot3,
    // Two views that the page's pixel probe reads besides the stages: unit 2
    // alone (the colour picture's texel), and no unit at all (the primary
    // colour of interpolatedDot3: the interpolated light vector, biased).
    colourMap,
    lightColours,
};

// The angle of the stage pictures' stills: one face turned towards the light,
// the next turned away from it (N . L <= 0 but for the bevels that lean back
// towards it), and the bottom face just in view.
constexpr float stageAngle = 230.0f;

// Draws the still into the back buffer, without swapping, with the light at
// `light` in eye coordinates (lightPosition for the program's own). The units
// are set up as every frame sets them, then the ones the stage leaves out are
// turned off (for the light vectors, unit 1 also replaces its input by its
// texel); the next frame sets all three up again. What the frame never sets
// itself (unit 0's environment, the colour array and the current colour),
// the two stages of the primary colour put back after their draw.
void drawStageFrame(StageFrame stage, float angle, const GLfloat light[4]);
