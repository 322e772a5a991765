#pragma once
// What the stage pictures show and how they are laid out, shared with their
// test.
#include <cstdio>
#include <string>

#include "bumpmap_facts.h"
#include "textures/cube_map_texels.h"

// The stills of the cube (light vectors, the final frame, and the frame
// without the cube map) are drawn at stageAngle (scene/stage_frame.h).

// The cube-map picture: each texel a square of this many pixels, the six faces
// in a cross of 4 x 3 cells, cell (column, row) counted from the top left.
constexpr int crossTexelSize = 2;
constexpr int crossCells[cubeMapFaceCount][2] = {
    {2, 1},  // +X
    {0, 1},  // -X
    {1, 0},  // +Y
    {1, 2},  // -Y
    {1, 1},  // +Z
    {3, 1},  // -Z
};

// The full turn: this many frames, a step of 360 / turnFrames degrees apart,
// at a reduced size.
constexpr int turnFrames = 72;
constexpr int turnWidth = 320;
constexpr int turnHeight = 240;

// Frame i of the turn, inside the output folder: "turn/000.png" onwards.
inline std::string turnFrameName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "turn/%03d.png", i);
    return name;
}

// The program's icon: the lit cube alone, its brightest face towards the
// viewer, on a transparent background. It is drawn through the program's
// projection for a square frame of iconFrame(size) pixels and cut to the
// middle size x size: the cube reaches at most 73% of the way from a frame's
// centre to its edge at any angle, so the cut keeps all of it.
constexpr float iconAngle = 240.0f;
inline constexpr auto& iconSizes = facts::iconSizes;  // the hicolor sizes the packages ship
constexpr int iconFrame(int size) { return (size * 4 / 3 + 1) / 2 * 2; }

// "icon-48.png" and so on, inside the output folder.
inline std::string iconName(int size) { return "icon-" + std::to_string(size) + ".png"; }
