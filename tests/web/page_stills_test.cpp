// The stills that the web page drew, captured exactly (the canvas read back
// as it was drawn) by the page's tests into the folder named by
// BUMPMAP_PAGE_STILLS: each against the shading model, within the tolerance
// that the desktop's frames are held to. The browsers' WebGL is software
// (SwiftShader in Chromium, llvmpipe in Firefox) under the page's own shader
// for the texture units.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "bumpmap_facts.h"
#include "scene/stage_frame.h"
#include "tests/support/drawn_picture.h"
#include "tests/support/frame_lines_model.h"

namespace {

// emscripten's emulation draws a quad as the triangles 0, 1, 2 and 0, 2, 3.
constexpr shading::QuadSplit webQuadSplit = shading::QuadSplit::diagonal02;

// The page's tests capture the stills, then start this program with
// BUMPMAP_PAGE_STILLS naming their folder. Started on its own, it has no
// stills to hold, and says so.
const char* const noStills =
    "no stills to check: BUMPMAP_PAGE_STILLS names the folder the page's tests capture them "
    "into (tools/web.sh test captures them and runs this program)";

// The page's two stills of the program's frame, final.ppm (the complete
// frame) and light.ppm (unit 1 alone), at the stage pictures' angle, as the
// page's tests take them. Skipped where only the explorer's views were
// captured.
TEST(PageStills, AgreeWithTheShadingModel) {
    const char* folder = std::getenv("BUMPMAP_PAGE_STILLS");
    if (folder == nullptr) GTEST_SKIP() << noStills;
    if (std::ifstream(std::string(folder) + "/views.txt")) GTEST_SKIP() << "the explorer's views";
    shading::Texture normals;
    ASSERT_NO_FATAL_FAILURE(committedNormalMap(normals));
    struct Case {
        const char* name;
        shading::Output output;
    };
    for (const Case& c : {Case{"final.ppm", shading::Output::diffuse},
                          Case{"light.ppm", shading::Output::light}}) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_NO_FATAL_FAILURE(decodePicture(std::string(folder) + "/" + c.name, picture));
        ASSERT_EQ(picture.width, facts::windowWidth);
        ASSERT_EQ(picture.height, facts::windowHeight);
        expectAgreesWithModel(picture, stageAngle, c.output, 60000, normals);
    }
}

// The frame the page's stage `word` draws, or null for a word that is none.
const StageFrame* pageStageFrame(const std::string& word) {
    static constexpr StageFrame frames[] = {BUMPMAP_PAGE_STAGE_FRAMES};
    static_assert(std::size(frames) == std::size(facts::pageStageWords));
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        if (word == facts::pageStageWords[i]) return &frames[i];
    }
    return nullptr;
}

// The explorer's views, listed in views.txt one a line:
//
//   FILE STAGE ANGLE LIGHT_X LIGHT_Y [NORMAL_MAP COLOUR_MAP]
//
// STAGE the word of one of the page's stages (facts::pageStageWords); the
// light's x and y in eye coordinates (its z the program's); the pictures the
// page read, when they are not the committed ones (a normal map alone: the
// colour picture is the plain white one, which the model leaves out).
TEST(PageStills, ExplorerViewsAgreeWithTheShadingModel) {
    const char* folder = std::getenv("BUMPMAP_PAGE_STILLS");
    if (folder == nullptr) GTEST_SKIP() << noStills;
    std::ifstream list(std::string(folder) + "/views.txt");
    if (!list) GTEST_SKIP() << "no explorer views captured";
    shading::Texture committed;
    ASSERT_NO_FATAL_FAILURE(committedNormalMap(committed));
    std::string line;
    int views = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string file, stage, normalMap, colourMap;
        double angle = 0.0, x = 0.0, y = 0.0;
        ASSERT_TRUE(fields >> file >> stage >> angle >> x >> y) << line;
        fields >> normalMap >> colourMap;
        SCOPED_TRACE(line);
        shading::Texture normals = committed, colours;
        if (!normalMap.empty()) {
            Picture map;
            ASSERT_NO_FATAL_FAILURE(decodePicture(normalMap, map, true));
            normals = {map.width, map.height, map.rgb};
        }
        if (!colourMap.empty()) {
            Picture map;
            ASSERT_NO_FATAL_FAILURE(decodePicture(colourMap, map, true));
            colours = {map.width, map.height, map.rgb};
        }
        Picture picture;
        ASSERT_NO_FATAL_FAILURE(decodePicture(std::string(folder) + "/" + file, picture));
        ASSERT_EQ(picture.width, facts::windowWidth);
        ASSERT_EQ(picture.height, facts::windowHeight);
        const StageFrame* frame = pageStageFrame(stage);
        ASSERT_NE(frame, nullptr) << stage << " is none of the page's stages";
        const shading::Output output = *frame == StageFrame::normalMap          ? shading::Output::normal
                                       : *frame == StageFrame::lightVectors     ? shading::Output::light
                                       : *frame == StageFrame::interpolatedDot3 ? shading::Output::interpolatedDiffuse
                                                                                : shading::Output::diffuse;
        // The complete frame multiplies by the colour map; without unit 2
        // the DOT3 term is alone.
        const bool coloured = *frame == StageFrame::final && !colourMap.empty();
        expectAgreesWithModel(picture, angle, output, 40000, normals, {x, y, facts::lightPosition[2]},
                              coloured ? &colours : nullptr, webQuadSplit);
        ++views;
    }
    EXPECT_GT(views, 0);
}

// The pixel probe's readings, listed in probes.txt one a line:
//
//   ANGLE LIGHT_X LIGHT_Y X Y FACE CUBE NORMAL(3) LIGHT(3) DOT3 COLOUR(3)
//   FINAL(3) LIGHT_COLOUR(3) INTERPOLATED_DOT3
//
// the frame's angle and light, the pixel (bottom row 0), the face the test
// chose it on (-1 the background), then what the probe read back from the
// GPU: whether the cube covers it (1) and the bytes of each stage there,
// with the page's own pictures. Each is held to the model of the pixel,
// within the tolerance a drawn frame is held to there.
TEST(PageStills, ProbeReadingsAgreeWithTheShadingModel) {
    const char* folder = std::getenv("BUMPMAP_PAGE_STILLS");
    if (folder == nullptr) GTEST_SKIP() << noStills;
    std::ifstream list(std::string(folder) + "/probes.txt");
    if (!list) GTEST_SKIP() << "no probe readings";
    shading::Texture normals;
    ASSERT_NO_FATAL_FAILURE(committedNormalMap(normals));
    std::string line;
    int readings = 0;
    while (std::getline(list, line)) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        double angle = 0, lightX = 0, lightY = 0;
        int x = 0, y = 0, face = 0, cube = 0;
        ASSERT_TRUE(fields >> angle >> lightX >> lightY >> x >> y >> face >> cube);
        double read[17];
        for (double& value : read) ASSERT_TRUE(fields >> value);
        const shading::Pixel m = shading::pixelAt(angle, x, y, facts::windowWidth, facts::windowHeight,
                                                  normals, {lightX, lightY, facts::lightPosition[2]}, webQuadSplit);
        ++readings;
        ASSERT_EQ(m.face, face) << "the test chose a pixel the model sees elsewhere";
        EXPECT_EQ(cube, face >= 0 ? 1 : 0);
        if (face < 0) continue;
        ASSERT_EQ(shading::regionOf(angle, x, y, facts::windowWidth, facts::windowHeight),
                  shading::Region::inside);
        const double* normal = read;
        const double* light = read + 3;
        const double dot3 = read[6];
        const double* colour = read + 7;
        const double* final = read + 10;
        const double* lightColour = read + 13;
        const double interpolated = read[16];
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(normal[k], m.normal[k] * 255.0, m.normalTolerance) << "unit 0, channel " << k;
            EXPECT_NEAR(light[k], m.light[k] * 255.0, shading::lightTolerance) << "unit 1, channel " << k;
            EXPECT_EQ(colour[k], 255.0) << "unit 2, channel " << k;  // the white picture
            EXPECT_NEAR(final[k], m.diffuse * 255.0, m.tolerance) << "the pixel, channel " << k;
            EXPECT_NEAR(lightColour[k], m.lightColour[k] * 255.0, shading::lightTolerance)
                << "the light colour, channel " << k;
        }
        EXPECT_NEAR(dot3, m.diffuse * 255.0, m.tolerance);
        EXPECT_NEAR(interpolated, m.interpolatedDiffuse * 255.0, m.interpolatedTolerance);
    }
    std::printf("%d probe readings held to the model\n", readings);
    EXPECT_GT(readings, 0);
}

// Stills with the tangent frames' lines, listed in lines.txt one a line:
//
//   FILE ANGLE LIGHT_X LIGHT_Y VECTORS
//
// VECTORS 1 when the light vectors are drawn too. Their ends are held to the
// model of the lines, within two pixels.
TEST(PageStills, TangentFrameLinesEndWhereTheModelProjectsThem) {
    const char* folder = std::getenv("BUMPMAP_PAGE_STILLS");
    if (folder == nullptr) GTEST_SKIP() << noStills;
    std::ifstream list(std::string(folder) + "/lines.txt");
    if (!list) GTEST_SKIP() << "no stills with lines";
    std::string line;
    int checked = 0;
    while (std::getline(list, line)) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string file;
        double angle = 0, lightX = 0, lightY = 0;
        int vectors = 0;
        ASSERT_TRUE(fields >> file >> angle >> lightX >> lightY >> vectors);
        Picture picture;
        ASSERT_NO_FATAL_FAILURE(decodePicture(std::string(folder) + "/" + file, picture));
        checked += framelines::expectLinesWhereTheModelPutsThem(
            angle, picture.width, picture.height, {lightX, lightY, facts::lightPosition[2]}, vectors != 0,
            [&](int px, int py) { return picture.at(px, picture.height - 1 - py); });
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
