#pragma once
// Builds small BMP files in memory, field by field, so that each test can
// break exactly one rule of the format and keep the rest sound.
#include <cstdint>
#include <string>
#include <ostream>
#include <vector>

#include "bmp/bmp_decoder.h"

// Lets gtest print an error by its name.
inline void PrintTo(BmpError error, std::ostream* os) { *os << bmpErrorName(error); }

struct BmpFields {
    uint32_t headerSize = 40;  // 40, or 12 for the core form
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t density[2] = {2835, 2835};
    uint32_t colourCount = 0;
    std::vector<uint32_t> masks;     // written right after the info header
    std::vector<uint32_t> palette;   // 0xRRGGBB, stored B, G, R (and a zero byte unless core)
    std::vector<unsigned char> pixels;
    int64_t dataOffset = -1;         // -1: right after the colour table
    int64_t fileSize = -1;           // -1: the real size
    char magic[2] = {'B', 'M'};
};

inline void putLe(std::vector<unsigned char>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back((unsigned char)(value >> (8 * i)));
}

inline std::vector<unsigned char> buildBmp(const BmpFields& f) {
    std::vector<unsigned char> out;
    const bool core = f.headerSize == 12;
    const uint64_t entry = core ? 3 : 4;
    const uint64_t headersEnd = 14 + f.headerSize + 4 * f.masks.size() + entry * f.palette.size();
    const uint64_t offset = f.dataOffset >= 0 ? uint64_t(f.dataOffset) : headersEnd;
    out.push_back((unsigned char)f.magic[0]);
    out.push_back((unsigned char)f.magic[1]);
    putLe(out, 0, 4);  // file size, filled in below
    putLe(out, 0, 4);
    putLe(out, offset, 4);
    putLe(out, f.headerSize, 4);
    if (core) {
        putLe(out, uint16_t(f.width), 2);
        putLe(out, uint16_t(f.height), 2);
        putLe(out, f.planes, 2);
        putLe(out, f.bitCount, 2);
    } else {
        putLe(out, uint32_t(f.width), 4);
        putLe(out, uint32_t(f.height), 4);
        putLe(out, f.planes, 2);
        putLe(out, f.bitCount, 2);
        putLe(out, f.compression, 4);
        putLe(out, f.imageSize, 4);
        putLe(out, uint32_t(f.density[0]), 4);
        putLe(out, uint32_t(f.density[1]), 4);
        putLe(out, f.colourCount, 4);
        putLe(out, 0, 4);
        out.resize(14 + f.headerSize, 0);  // other header sizes: zero-filled
    }
    for (uint32_t m : f.masks) putLe(out, m, 4);
    for (uint32_t c : f.palette) {
        out.push_back((unsigned char)c);
        out.push_back((unsigned char)(c >> 8));
        out.push_back((unsigned char)(c >> 16));
        if (!core) out.push_back(0);
    }
    if (offset > out.size()) out.resize(offset, 0);
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    const uint64_t size = f.fileSize >= 0 ? uint64_t(f.fileSize) : out.size();
    for (std::size_t i = 0; i < 4; ++i) out[2 + i] = (unsigned char)(size >> (8 * i));
    return out;
}

// The outcome of one decode, copied out of the record (which is freed).
struct Decoded {
    BmpError error = BmpError::none;
    std::string reason;                 // the line the loader would print after its message
    int32_t width = 0;
    int32_t height = 0;
    std::vector<unsigned char> pixels;  // R, G, B, bottom row first
    bool strayRecord = false;           // a record was handed out with an error
};

inline Decoded decodeBytes(const std::vector<unsigned char>& bytes) {
    Decoded d;
    ImageRecord* image = reinterpret_cast<ImageRecord*>(&d);  // must be overwritten
    BmpFailure failure;
    d.error = decodeDibImage(bytes.data(), bytes.size(), &image, &failure);
    d.reason = bmpFailureReason(failure);
    if (d.error != BmpError::none) {
        d.strayRecord = image != nullptr;
        return d;
    }
    d.width = image->width;
    d.height = image->height;
    d.pixels.assign(image->pixels, image->pixels + std::size_t(image->width) * std::size_t(image->height) * 3);
    freeImageRecord(image);
    return d;
}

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
        const unsigned char* row = &picture.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) * 3];
        for (int x = 0; x < picture.width; ++x) {
            fields.pixels.push_back(row[x * 3 + 2]);
            fields.pixels.push_back(row[x * 3 + 1]);
            fields.pixels.push_back(row[x * 3 + 0]);
        }
        fields.pixels.resize(rowBytes * static_cast<std::size_t>(y + 1), 0);
    }
    return buildBmp(fields);
}
