// The pixel probe's prediction against the independent shading model: from
// the frame's own inputs (its inverse model transform, light vectors and
// light colours, carried by the program's pure steps) it must say what the
// model says of the geometry, every unit's value and the tolerance the
// tests hold a drawn frame to, over a grid of pixels at several angles and
// lights, the background included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bumpmap_facts.h"
#include "scene/light_colours.h"
#include "scene/light_transform.h"
#include "scene/pixel_prediction.h"
#include "tests/support/drawn_picture.h"
#include "tests/support/shading_model.h"

namespace {

constexpr int width = facts::windowWidth, height = facts::windowHeight;

// The prediction works from the frame's single-precision matrix and
// vectors, the model in double: a point lands a few millionths of a unit
// apart, which on the normal map's steepest bevels (a hundred levels a
// texel) moves a sample by hundredths of a level, and may tip the rounding
// of a DOT3 input by one step (2/255 of the term at most). A wrong axis,
// sample or rounding is off by whole levels.
constexpr double sampleSlack = 0.05, dot3Slack = 2.0 / 255.0, toleranceSlack = 0.1;

ImageRecord recordOf(shading::Texture& texture) {
    return {texture.width, texture.height, texture.rgb.data()};
}

TEST(PixelPrediction, SaysWhatTheShadingModelSaysOfEveryUnit) {
    shading::Texture normals;
    ASSERT_NO_FATAL_FAILURE(committedNormalMap(normals));
    // A colour picture that changes from texel to texel.
    shading::Texture colours{4, 2, {}};
    for (int i = 0; i < 4 * 2 * 3; ++i) colours.rgb.push_back(static_cast<unsigned char>(40 + 27 * i % 215));
    const ImageRecord normalRecord = recordOf(normals), colourRecord = recordOf(colours);

    struct Case {
        double angle;
        lightmodel::Vec3 light;
    };
    const Case cases[] = {{0, lightmodel::programLight}, {75, lightmodel::programLight},
                          {230, lightmodel::programLight}, {300, {3, 2.5, -2}}};
    int onFaces = 0, background = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        double m[16];
        lightmodel::inverseModel(c.angle, m);
        GLfloat inverse[16], object[4], tangent[cubeVertexCount][3], colourOf[cubeVertexCount][3];
        for (int i = 0; i < 16; ++i) inverse[i] = static_cast<GLfloat>(m[i]);
        const GLfloat light[4] = {static_cast<GLfloat>(c.light.x), static_cast<GLfloat>(c.light.y),
                                  static_cast<GLfloat>(c.light.z), 1.0f};
        computeLightVectors(light, inverse, object, tangent);
        computeLightColours(tangent, colourOf);
        for (int py = 5; py < height; py += 23)
            for (int px = 7; px < width; px += 29) {
                const std::string where = "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")";
                for (const QuadCut cut : {QuadCut::diagonal02, QuadCut::diagonal13}) {
                    const PixelPrediction p = predictPixel(px, py, width, height, inverse, tangent, colourOf,
                                                           normalRecord, colourRecord, cut);
                    const shading::Pixel model = shading::pixelAt(
                        c.angle, px, py, width, height, normals, c.light,
                        cut == QuadCut::diagonal02 ? shading::QuadSplit::diagonal02 : shading::QuadSplit::diagonal13);
                    ASSERT_EQ(p.face, model.face) << where;
                    const shading::Region region = shading::regionOf(c.angle, px, py, width, height);
                    EXPECT_EQ(p.nearEdge, region == shading::Region::edge) << where;
                    if (p.face < 0) {
                        ++background;
                        continue;
                    }
                    ++onFaces;
                    double colour[3];
                    shading::sampleRepeating(colours, p.s, p.t, colour);
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_NEAR(p.normal[k], model.normal[k] * 255.0, sampleSlack) << where;
                        EXPECT_NEAR(p.light[k], model.light[k] * 255.0, sampleSlack) << where;
                        EXPECT_NEAR(p.lightColour[k], model.lightColour[k] * 255.0, sampleSlack) << where;
                        EXPECT_NEAR(p.colour[k], colour[k] * 255.0, sampleSlack) << where;
                        EXPECT_NEAR(p.final[k], std::round(model.diffuse * 255.0) * colour[k], 1.0) << where;
                    }
                    EXPECT_NEAR(p.dot3, model.diffuse, dot3Slack) << where;
                    EXPECT_NEAR(p.interpolatedDot3, model.interpolatedDiffuse, dot3Slack) << where;
                    EXPECT_NEAR(p.dot3Tolerance, model.tolerance, toleranceSlack) << where;
                    EXPECT_NEAR(p.normalTolerance, model.normalTolerance, toleranceSlack) << where;
                    EXPECT_NEAR(p.interpolatedDot3Tolerance, model.interpolatedTolerance, toleranceSlack) << where;
                    EXPECT_EQ(p.lightTolerance, shading::lightTolerance);
                }
            }
    }
    // Enough of both to mean something.
    EXPECT_GT(onFaces, 1000);
    EXPECT_GT(background, 1000);
}

}  // namespace
