#pragma once
// Normal maps made from the user's own height maps.
#include <string>

struct HeightMapOptions {
    double depth = 4;   // pixels that white stands above black, as the shipped tiles do
    bool wrap = false;  // the picture tiles: each edge meets the opposite one
};

// Reads the height map IN (grey, or the luminance of a colour picture; black
// low, white high) and writes OUT, its normal map, as a 24-bit BMP of the same
// size that the program loads. Answers the exit status: 0, or 2 after one
// line on standard error naming the file and the reason, with OUT untouched.
int convertHeightMap(const std::string& in, const std::string& out, const HeightMapOptions& options);
