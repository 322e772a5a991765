// The light vectors as colours, for the stage without the cube map: unit
// length, then biased into [0, 1], whatever each vector's length and sign.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/light_colours.h"

namespace {

TEST(LightColours, AreTheUnitVectorsBiased) {
    struct Case {
        GLfloat vector[3];
        double colour[3];
    };
    const double third = 1.0 / std::sqrt(11.0);
    const Case cases[] = {
        {{4, 0, 0}, {1, 0.5, 0.5}},                 // along T, however long
        {{0, 0, -0.25f}, {0.5, 0.5, 0}},            // away from N, however short
        {{-1, 1, 3}, {(1 - third) / 2, (1 + third) / 2, (1 + 3 * third) / 2}},  // vertex 0 at angle 0
        {{0, 0, 0}, {0.5, 0.5, 0.5}},               // no direction at all
    };
    GLfloat tangent[cubeVertexCount][3] = {};
    const int count = sizeof cases / sizeof cases[0];
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) tangent[i][k] = cases[i].vector[k];
    GLfloat colours[cubeVertexCount][3];
    computeLightColours(tangent, colours);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(colours[i][k], cases[i].colour[k], 1e-7) << "case " << i << ", channel " << k;
}

}  // namespace
