#pragma once
// Normal maps as PNG files, through libpng: RGB, 8 or 16 bits a channel, no
// interlace, and no gamma or colour chunk, since the values are vectors, not
// colours.
#include <cstdint>
#include <string>
#include <vector>

// The file of `rgb`: width * height pixels, R, G, B, bottom row first (PNG
// stores the top row first; the rows are turned over here). On failure
// answers false with `reason` saying why (libpng's own words).
bool encodePng8(int width, int height, const std::vector<unsigned char>& rgb, std::vector<unsigned char>& file,
                std::string& reason);
bool encodePng16(int width, int height, const std::vector<uint16_t>& rgb, std::vector<unsigned char>& file,
                 std::string& reason);
