#pragma once
// Which way a normal map's green points, told from the data alone, and what
// in it the DOT3 stage would light wrongly.
//
// The normals of a height field have no curl: the slopes p = -n_x / n_z and
// q = -n_y / n_z are the height's derivatives, so dp/dy = dq/dx. Read with
// the wrong green, q changes sign and the two cross derivatives then cancel
// instead of agreeing. A map whose slopes never change across each other (flat,
// or a relief that varies along each axis alone, such as a ramp) reads the
// same both ways, and so does noise: for those the check can't tell.
#include <cstdint>
#include <string>
#include <vector>

#include "normal_maps/picture_samples.h"

enum class GreenReading { up, down, cantTell };

struct NormalMapCheck {
    uint64_t texels = 0;
    // Texels whose stored vector is more than unitLengthTolerance away from
    // unit length: the DOT3 stage uses it as it is, so they light darker or
    // brighter than they should.
    uint64_t offUnitLength = 0;
    // Texels whose blue is below the middle (128 of 255, 32,768 of 65,535):
    // normals facing into the surface.
    uint64_t blueBelowMiddle = 0;
    // Texels whose cross derivatives are larger than the map's rounding could
    // make them; the curl is measured over these alone.
    uint64_t telling = 0;
    // The curl read each way, as shares of the two readings' curl together
    // (they sum to 1; both 0 where no texel tells): near 0 for the reading
    // the map was made for, near 1 for the other.
    double curlGreenUp = 0;
    double curlGreenDown = 0;
    GreenReading reading = GreenReading::cantTell;
};

// A vector counts as off unit length beyond this: seven times what rounding
// to 8 bits can do (sqrt(3) / 255), and what averaging two normals 36 degrees
// apart, as a resize does, leaves.
const double unitLengthTolerance = 0.05;

// The check of a normal map: red, green, blue, as biased values (0 is -1,
// 65535 is +1; a map read at 8 bits is told from its values, all multiples
// of 257, and its rounding judged as such). Green up means green points to
// the top row, as this program and OpenGL read it. A grey picture is taken
// as grey in all three channels.
NormalMapCheck checkNormalMap(const PictureSamples& map);

// A map as the generator makes it (R, G, B, bottom row first; 8 or 16 bits
// a channel) as the check takes it: top row first, 16-bit values (8-bit
// values v as v * 257), 3 channels.
std::vector<uint16_t> madeMapSamples(const std::vector<unsigned char>& rgb, int width, int height);
std::vector<uint16_t> madeMapSamples(const std::vector<uint16_t>& rgb, int width, int height);

// The check in one line, without a line end: the verdict ("reads as green
// up", "reads as green down" or "can't tell") with the curl of both readings
// in parentheses, then the texels off unit length and with blue below 128,
// with counts and shares.
std::string normalMapCheckReport(const NormalMapCheck& check);
