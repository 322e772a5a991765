#pragma once
// An independent model of the normalization cube map, in double precision,
// for comparing the product's bytes with. It follows the face table as it is
// written (one term a component) rather than the product's code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace model {

constexpr int faceCount = 6;  // +X, -X, +Y, -Y, +Z, -Z, the order of upload
constexpr int faceSize = 64;
constexpr int faceBytes = faceSize * faceSize * 3;

// Unnormalized direction of a texel, one row a face in upload order
// (+X, -X, +Y, -Y, +Z, -Z), one term a component: the face's own axis is
// "32" or "-32", the others are s or t with a sign.
inline const char* const faceTable[faceCount][3] = {
    {"32", "-t", "-s"}, {"-32", "-t", "s"}, {"s", "32", "t"},
    {"s", "-32", "-t"}, {"s", "-t", "32"},  {"-s", "-t", "-32"},
};

inline double term(const char* text, double s, double t) {
    const bool negative = text[0] == '-';
    const char* name = negative ? text + 1 : text;
    const double value = std::strcmp(name, "s") == 0 ? s : std::strcmp(name, "t") == 0 ? t : 32.0;
    return negative ? -value : value;
}

// The texel centre's direction, normalized.
inline void unitDirection(int face, int row, int col, double out[3]) {
    const double s = col + 0.5 - 32.0;
    const double t = row + 0.5 - 32.0;
    double v[3];
    for (int k = 0; k < 3; ++k) v[k] = term(faceTable[face][k], s, t);
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) out[k] = v[k] / length;
}

// A unit component as a byte, truncating.
inline unsigned char encode(double v) {
    return static_cast<unsigned char>(std::floor((v + 1.0) * 0.5 * 255.0));
}

// Where texel (row, col) starts in a face's bytes.
inline std::size_t texelOffset(int row, int col) {
    return static_cast<std::size_t>((row * faceSize + col) * 3);
}

// The bytes of one face, texel (row, col) at texelOffset(row, col).
inline std::vector<unsigned char> face(int face) {
    std::vector<unsigned char> bytes(faceBytes);
    for (int r = 0; r < faceSize; ++r) {
        for (int c = 0; c < faceSize; ++c) {
            double unit[3];
            unitDirection(face, r, c, unit);
            for (std::size_t k = 0; k < 3; ++k) bytes[texelOffset(r, c) + k] = encode(unit[k]);
        }
    }
    return bytes;
}

// Where OpenGL looks up direction d: the major axis picks the face (0..5 for
// +X, -X, +Y, -Y, +Z, -Z), and the cube-map table gives the face's sc and tc,
// which divided by the major component ma run from -1 to 1 across it.
struct FaceHit {
    int face;
    double sc, tc, ma;
};

inline FaceHit faceHit(const double d[3]) {
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax >= ay && ax >= az) return {d[0] > 0 ? 0 : 1, d[0] > 0 ? -d[2] : d[2], -d[1], ax};
    if (ay >= az) return {d[1] > 0 ? 2 : 3, d[0], d[1] > 0 ? d[2] : -d[2], ay};
    return {d[2] > 0 ? 4 : 5, d[2] > 0 ? d[0] : -d[0], -d[1], az};
}

inline const char* const faceNames[faceCount] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// Fails the test for every byte of `actual` that differs from the model's
// face (naming the first few), so a whole face is compared in one call.
inline void expectFaceMatches(int f, const std::vector<unsigned char>& actual) {
    const std::vector<unsigned char> expected = face(f);
    int mismatches = 0;
    for (std::size_t i = 0; i < faceBytes; ++i) {
        if (actual[i] == expected[i]) continue;
        if (++mismatches <= 5)
            ADD_FAILURE() << faceNames[f] << " row " << i / 3 / faceSize << " col " << i / 3 % faceSize
                          << " channel " << i % 3 << ": " << int(actual[i]) << ", model "
                          << int(expected[i]);
    }
    EXPECT_EQ(mismatches, 0) << faceNames[f];
}

}  // namespace model
