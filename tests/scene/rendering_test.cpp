// The picture itself. At angle 0 only face 0 (z = +1) is visible, square to
// the viewer, so every pixel of it can be predicted by the shading model:
// where the face lands on screen follows from the projection, and its
// brightness from the light vectors interpolated across the face, normalized
// by the cube map and dotted with the normal map.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/window.h"
#include "scene/cube_tables.h"
#include "scene/frame.h"
#include "scene/stage_frame.h"
#include "tests/scene/swap_capture.h"
#include "tests/support/gl_window.h"
#include "tests/support/program_start.h"
#include "tests/support/shading_model.h"
#include "textures/image_textures.h"

namespace {

double expectedShade(int px, int py) {
    return shading::pixelAt(0.0, px, py, windowWidth, windowHeight, shading::flatNormals()).diffuse;
}

bool isOutside(int px, int py) {
    return shading::regionOf(0.0, px, py, windowWidth, windowHeight) == shading::Region::outside;
}

bool isInside(int px, int py) {
    return shading::regionOf(0.0, px, py, windowWidth, windowHeight) == shading::Region::inside;
}

const unsigned char* pixel(const std::vector<unsigned char>& rgba, int px, int py) {
    return &rgba[static_cast<std::size_t>((py * windowWidth + px) * 4)];
}

bool isBackground(const unsigned char* p) {
    // 0.5 of 255 rounds either way.
    for (int k = 0; k < 3; ++k)
        if (p[k] != 127 && p[k] != 128) return false;
    return true;
}

// Every pixel clearly outside the face shows the grey clear colour.
void expectBackgroundOutsideTheFace(const std::vector<unsigned char>& rgba) {
    int wrong = 0;
    for (int py = 0; py < windowHeight; ++py)
        for (int px = 0; px < windowWidth; ++px)
            if (isOutside(px, py) && !isBackground(pixel(rgba, px, py))) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") is not background: "
                                  << int(pixel(rgba, px, py)[0]);
            }
    EXPECT_EQ(wrong, 0);
}

double facePixelVariance(const std::vector<unsigned char>& rgba) {
    double sum = 0.0, squares = 0.0;
    int count = 0;
    for (int py = 0; py < windowHeight; ++py)
        for (int px = 0; px < windowWidth; ++px)
            if (isInside(px, py)) {
                const double v = pixel(rgba, px, py)[0];
                sum += v;
                squares += v * v;
                ++count;
            }
    const double mean = sum / count;
    return squares / count - mean * mean;
}

std::vector<unsigned char> drawFirstFrameFlat() {
    uploadSolidTexture(imageTextures[normalMapTexture], 128, 128, 255, 4);  // along N everywhere
    uploadSolidTexture(imageTextures[colourTexture], 255, 255, 255, 4);     // white
    rotationAngle = 0.0f;
    renderFrame();
    return lastSwappedFrame();
}

TEST(Rendering, FlatNormalMapLightsFaceZeroAsTheDiffuseModelPredicts) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    const std::vector<unsigned char> rgba = drawFirstFrameFlat();

    // The model itself at the corners: the cosines 3/sqrt(11) and 3/sqrt(19)
    // less the cube map's truncation.
    EXPECT_NEAR(expectedShade(256, 156), 3 / std::sqrt(11.0), 0.01);
    EXPECT_NEAR(expectedShade(543, 443), 3 / std::sqrt(19.0), 0.01);

    const shading::Agreement agreement = shading::compareWithModel(
        0.0, windowWidth, windowHeight, shading::flatNormals(), shading::Output::diffuse,
        [&](int px, int py) { return pixel(rgba, px, py); });
    const int inside = agreement.pixels;
    EXPECT_GT(inside, 280 * 280);
    EXPECT_LE(agreement.maxError, shading::flatTolerance);
    EXPECT_EQ(agreement.beyond, 0);
    EXPECT_LE(agreement.meanError, shading::meanTolerance);

    expectBackgroundOutsideTheFace(rgba);
}

TEST(Rendering, CommittedNormalMapShowsReliefWithinTheFace) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    rotationAngle = 0.0f;
    renderFrame();
    const std::vector<unsigned char> relief = lastSwappedFrame();
    expectBackgroundOutsideTheFace(relief);

    const std::vector<unsigned char> flat = drawFirstFrameFlat();
    const double reliefVariance = facePixelVariance(relief);
    const double flatVariance = facePixelVariance(flat);
    std::printf("face 0 variance: relief %.1f, flat %.1f\n", reliefVariance, flatVariance);
    EXPECT_GT(reliefVariance, 2.0 * flatVariance);
}

// The stills change the units, and two of them the primary colour, which the
// frame takes for granted (a colour array left on, a colour left undefined,
// unit 0 left combining): after each, the program's frame is drawn exactly
// as it is without it, at an angle that shows three faces.
TEST(StageFrames, EachLeavesTheNextFrameAsTheProgramDrawsIt) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    const std::size_t bytes = static_cast<std::size_t>(windowWidth * windowHeight * 4);
    auto frameAt30 = [&]() {
        prepareFrame(30.0f, lightPosition);
        drawCube();
        std::vector<unsigned char> rgba(bytes);
        readFramePixels(rgba.data(), windowWidth, windowHeight);
        return rgba;
    };
    const std::vector<unsigned char> plain = frameAt30();
    // Every stage frame there is, the last being lightColours.
    for (int number = 0; number <= static_cast<int>(StageFrame::lightColours); ++number) {
        const StageFrame stage = static_cast<StageFrame>(number);
        drawStageFrame(stage, 200.0f, lightPosition);
        const std::vector<unsigned char> after = frameAt30();
        std::size_t differing = 0;
        for (std::size_t i = 0; i < bytes; ++i) differing += after[i] != plain[i];
        EXPECT_EQ(differing, 0u) << "after stage " << static_cast<int>(stage);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
