/*
 * Builds a whole BMP file in memory: the sizes come first, because the headers state them ahead of
 * the pixels, then headers and rows are appended to one vector in file order.
 */
#include "bmp/bmp_writer.h"

#include <cstddef>
#include <cstdint>

namespace {

// Shifting takes the lowest byte first whatever the host's byte order: 54 in 4 bytes becomes 36 00
// 00 00 in hex. `bytes` must not exceed 4, the width of the value.
void putLittleEndian(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> encodeBmp(int width, int height, const std::vector<unsigned char>& rgb) {
    // BMP rows fill whole groups of 4 bytes: width 5 gives (15 + 3) / 4 * 4 = 16, one byte of
    // padding.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t dataOffset = 14 + 40;
    std::vector<unsigned char> out;
    out.reserve(dataOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, dataOffset + imageBytes, 4);  // file size
    putLittleEndian(out, 0, 4);                        // two reserved fields
    putLittleEndian(out, dataOffset, 4);
    putLittleEndian(out, 40, 4);  // info header size
    putLittleEndian(out, static_cast<uint32_t>(width), 4);
    putLittleEndian(out, static_cast<uint32_t>(height), 4);  // positive: bottom row first
    putLittleEndian(out, 1, 2);                              // planes
    putLittleEndian(out, 24, 2);                             // bits per pixel
    putLittleEndian(out, 0, 4);                              // no compression
    putLittleEndian(out, imageBytes, 4);
    putLittleEndian(out, 2835, 4);  // 72 dots per inch, both ways
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 0, 4);  // no colour table
    putLittleEndian(out, 0, 4);
    const std::size_t rowPixels = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        // The input has no padding, so its rows are found by width, not by rowBytes.
        const unsigned char* row = &rgb[y * rowPixels * 3];
        for (std::size_t x = 0; x < rowPixels; ++x) {
            // BMP stores blue, green, red.
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}
