#pragma once
// The two stills of the cube among the stage pictures, drawn by the program's
// own frame code at a chosen angle, for the picture tool. (The web page's
// explorer draws its stages in web/explorer.cpp.)

enum class StageFrame {
    lightVectors,  // unit 1 alone: its cube-map sample, what the DOT3 receives
    final,         // the complete frame of the three units
};

// Draws the still into the back buffer, without swapping. The light vectors
// are the program's frame with units 0 and 2 off and unit 1 replacing its
// input by its texel; the next frame sets all three units up again.
void drawStageFrame(StageFrame stage, float angle);
