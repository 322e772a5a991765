#pragma once
// Small 24-bit pictures for the loader to read, and their files: rows bottom
// first, each pixel as blue, green, red, each row padded to a multiple of 4
// bytes; an info header larger than 40 bytes is zero-filled past the first 40.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bmp_builder.h"

// R, G, B bytes, bottom row first, rows tightly packed: the image record's
// layout, so a picture read back from OpenGL compares with it directly.
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Neighbouring pixels, rows and channels all differ, so a swapped channel
// order, a flipped row order or a row misread by its padding shows.
inline TestPicture makeTestPicture(int width, int height) {
    TestPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.rgb.push_back(static_cast<unsigned char>(x * 37 + y * 11 + 1));
            picture.rgb.push_back(static_cast<unsigned char>(x * 5 + y * 71 + 90));
            picture.rgb.push_back(static_cast<unsigned char>((x ^ (y * 3)) + 200));
        }
    }
    return picture;
}

// The picture as a 24-bit file, with an info header of `infoHeaderSize` bytes.
inline std::vector<unsigned char> encodeBmp24(const TestPicture& picture,
                                              std::uint32_t infoHeaderSize = 40) {
    BmpFields fields;
    fields.headerSize = infoHeaderSize;
    fields.width = picture.width;
    fields.height = picture.height;
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row = &picture.rgb[static_cast<std::size_t>(y) * picture.width * 3];
        for (int x = 0; x < picture.width; ++x) {
            fields.pixels.push_back(row[x * 3 + 2]);
            fields.pixels.push_back(row[x * 3 + 1]);
            fields.pixels.push_back(row[x * 3 + 0]);
        }
        fields.pixels.resize(rowBytes * static_cast<std::size_t>(y + 1), 0);
    }
    return buildBmp(fields);
}
