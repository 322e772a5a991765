#pragma once
// Writes small 24-bit BMP files for the loader to read: a 14-byte file header,
// an info header of the chosen size (40 is the ordinary one; larger sizes are
// zero-filled beyond the first 40 bytes), then rows bottom first, each pixel
// as blue, green, red, each row padded to a multiple of 4 bytes.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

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

inline void putLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline std::vector<unsigned char> encodeBmp24(const TestPicture& picture,
                                              std::uint32_t infoHeaderSize = 40) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(picture.height);
    const std::uint32_t offset = 14 + infoHeaderSize;
    std::vector<unsigned char> out = {'B', 'M'};
    putLe(out, offset + pixelBytes, 4);
    putLe(out, 0, 4);
    putLe(out, offset, 4);
    putLe(out, infoHeaderSize, 4);
    putLe(out, static_cast<std::uint32_t>(picture.width), 4);
    putLe(out, static_cast<std::uint32_t>(picture.height), 4);
    putLe(out, 1, 2);   // planes
    putLe(out, 24, 2);  // bits per pixel
    putLe(out, 0, 4);   // no compression
    putLe(out, pixelBytes, 4);
    putLe(out, 2835, 4);
    putLe(out, 2835, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    out.resize(offset, 0);
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row = &picture.rgb[static_cast<std::size_t>(y) * picture.width * 3];
        for (int x = 0; x < picture.width; ++x) {
            out.push_back(row[x * 3 + 2]);
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3 + 0]);
        }
        out.resize(offset + rowBytes * static_cast<std::uint32_t>(y + 1), 0);
    }
    return out;
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
