// The texels of the normalization cube map, computed without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "tests/support/cube_map_model.h"
#include "textures/cube_map_texels.h"

namespace {

using model::faceNames;

// The product's face, written into a buffer that starts out all 255 (a byte
// the map never holds, so a byte left unwritten shows) with guard bytes after
// the 12,288 of a face.
std::vector<unsigned char> productFace(int face) {
    constexpr int guard = 256;
    std::vector<unsigned char> buffer(model::faceBytes + guard, 255);
    fillCubeMapFace(face, buffer.data());
    for (std::size_t i = model::faceBytes; i < model::faceBytes + guard; ++i)
        EXPECT_EQ(buffer[i], 255) << faceNames[face] << ": written past the face at byte " << i;
    buffer.resize(model::faceBytes);
    return buffer;
}

// The oracle itself: the direction the model puts at a texel must select that
// same face and texel under the cube-map face selection rule, applied forwards.
TEST(CubeMapTexels, ModelAgreesWithFaceSelectionRule) {
    for (int f = 0; f < model::faceCount; ++f) {
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 64; ++c) {
                double d[3];
                model::unitDirection(f, r, c, d);
                const model::FaceHit hit = model::faceHit(d);
                const int face = hit.face;
                const double sc = hit.sc, tc = hit.tc, ma = hit.ma;
                const int col = static_cast<int>(std::floor((sc / ma + 1) / 2 * 64));
                const int row = static_cast<int>(std::floor((tc / ma + 1) / 2 * 64));
                ASSERT_EQ(face, f) << "row " << r << " col " << c;
                ASSERT_EQ(row, r) << faceNames[f] << " col " << c;
                ASSERT_EQ(col, c) << faceNames[f] << " row " << r;
            }
        }
    }
}

TEST(CubeMapTexels, WholeMapMatchesModel) {
    for (int f = 0; f < model::faceCount; ++f) {
        model::expectFaceMatches(f, productFace(f));
    }
}

TEST(CubeMapTexels, SelectedTexels) {
    struct Case {
        int face, row, col;
        unsigned char rgb[3];
    };
    const Case cases[] = {
        {0, 0, 0, {201, 200, 200}}, {0, 0, 63, {201, 200, 54}}, {0, 63, 0, {201, 54, 200}},
        {0, 31, 31, {254, 129, 129}}, {0, 32, 32, {254, 125, 125}},
        {1, 0, 0, {53, 200, 54}}, {1, 0, 63, {53, 200, 200}}, {1, 63, 0, {53, 54, 54}},
        {1, 31, 31, {0, 129, 125}}, {1, 32, 32, {0, 125, 129}},
        {2, 0, 0, {54, 201, 54}}, {2, 0, 63, {200, 201, 54}}, {2, 63, 0, {54, 201, 200}},
        {2, 31, 31, {125, 254, 125}}, {2, 32, 32, {129, 254, 129}},
        {3, 0, 0, {54, 53, 200}}, {3, 0, 63, {200, 53, 200}}, {3, 63, 0, {54, 53, 54}},
        {3, 31, 31, {125, 0, 129}}, {3, 32, 32, {129, 0, 125}},
        {4, 0, 0, {54, 200, 201}}, {4, 0, 63, {200, 200, 201}}, {4, 63, 0, {54, 54, 201}},
        {4, 31, 31, {125, 129, 254}}, {4, 32, 32, {129, 125, 254}},
        {5, 0, 0, {200, 200, 53}}, {5, 0, 63, {54, 200, 53}}, {5, 63, 0, {200, 54, 53}},
        {5, 31, 31, {129, 129, 0}}, {5, 32, 32, {125, 125, 0}},
    };
    std::vector<unsigned char> faces[model::faceCount];
    for (int f = 0; f < model::faceCount; ++f) faces[f] = productFace(f);
    for (const Case& k : cases) {
        const unsigned char* texel = &faces[k.face][model::texelOffset(k.row, k.col)];
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(int(texel[ch]), int(k.rgb[ch]))
                << faceNames[k.face] << " (" << k.row << ", " << k.col << ") channel " << ch;
    }
}

// Components whose nearest byte differs from the truncated one, so a rounding
// encoding cannot pass them.
TEST(CubeMapTexels, ComponentsAreTruncatedNotRounded) {
    struct Case {
        int face, row, col, channel;
        unsigned char truncated, rounded;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 201, 202, "corner, own axis 0.5834"},
        {0, 0, 0, 1, 200, 201, "corner, off axis 0.5743"},
        {0, 32, 32, 1, 125, 126, "centre, off axis -0.0156"},
        {0, 31, 31, 0, 254, 255, "centre, own axis 0.99976"},
    };
    for (const Case& k : cases) {
        double unit[3];
        model::unitDirection(k.face, k.row, k.col, unit);
        const double exact = (unit[k.channel] + 1) * 0.5 * 255;
        ASSERT_EQ(std::lround(exact), k.rounded) << k.what;  // the case does discriminate
        const std::vector<unsigned char> face = productFace(k.face);
        EXPECT_EQ(int(face[model::texelOffset(k.row, k.col) + std::size_t(k.channel)]), int(k.truncated)) << k.what;
    }
}

TEST(CubeMapTexels, NoByteIs255AndAxesReachTheirEnds) {
    for (int f = 0; f < model::faceCount; ++f) {
        const std::vector<unsigned char> face = productFace(f);
        for (std::size_t i = 0; i < model::faceBytes; ++i)
            ASSERT_NE(face[i], 255) << faceNames[f] << " byte " << i;
        // The face's own axis at the four central texels: 254 when positive, 0 when negative.
        const std::size_t axis = std::size_t(f / 2);
        for (int r : {31, 32})
            for (int c : {31, 32})
                EXPECT_EQ(int(face[model::texelOffset(r, c) + axis]), f % 2 == 0 ? 254 : 0)
                    << faceNames[f] << " (" << r << ", " << c << ")";
    }
}

}  // namespace
