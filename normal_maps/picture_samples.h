#pragma once
// A decoded picture as the generator and the convention check take it: top
// row first, `channels` 16-bit values a pixel, rows tightly packed. 8-bit
// values v come as v * 257, so that 8- and 16-bit pictures mean the same.
// Channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; alpha is ignored.
#include <cstdint>

struct PictureSamples {
    const uint16_t* values = nullptr;  // width * height * channels of them
    int width = 0;
    int height = 0;
    int channels = 0;
};
