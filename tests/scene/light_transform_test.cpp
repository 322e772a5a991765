// The light vectors drive every pixel's brightness, so they are checked both
// against the values worked out by hand at angle 0 and against an independent
// model at many angles, for the program's light and for lights moved
// elsewhere, as the web page's reader moves it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/light_transform.h"
#include "tests/support/light_model.h"

namespace {

// Every stored value is a float of magnitude below 8, whose unit in the last
// place is under 1e-6; the chain matrix entry -> object light -> r -> tangent
// rounds a few times, so a few micro-units is what honest single precision
// leaves. A wrong sign, axis or transposition is off by far more (turning the
// cube by its 0.05 degree step alone moves the vectors by about 4e-3).
constexpr double tolerance = 1e-5;

void invert(double degrees, GLfloat inverse[16]) {
    double m[16];
    lightmodel::inverseModel(degrees, m);
    for (int i = 0; i < 16; ++i) inverse[i] = static_cast<GLfloat>(m[i]);
}

TEST(LightVectors, AtAngleZeroMatchTheWorkedValues) {
    // Translation by (0, 0, 6): columns (1,0,0,0) (0,1,0,0) (0,0,1,0) (0,0,6,1).
    const GLfloat inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 6, 1};
    GLfloat object[4] = {};
    GLfloat tangent[cubeVertexCount][3] = {};
    computeLightVectors(lightPosition, inverse, object, tangent);

    // Exact: every input and every partial sum is a small integer.
    EXPECT_EQ(object[0], -2.0f);
    EXPECT_EQ(object[1], 0.0f);
    EXPECT_EQ(object[2], 4.0f);
    EXPECT_EQ(object[3], 1.0f);

    struct Case {
        int vertex;
        GLfloat t, b, n;
    };
    const Case cases[] = {
        {0, -1, 1, 3},  {1, -3, 1, 3},  {4, 3, 1, -5},  {8, -1, -3, -1},
        {12, -1, 5, -1}, {16, -3, 1, -3}, {20, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("vertex " + std::to_string(c.vertex));
        EXPECT_EQ(tangent[c.vertex][0], c.t);
        EXPECT_EQ(tangent[c.vertex][1], c.b);
        EXPECT_EQ(tangent[c.vertex][2], c.n);
    }
    // The back face is turned away from the light: negative along N everywhere.
    for (int v = 4; v < 8; ++v) EXPECT_EQ(tangent[v][2], -5.0f) << "vertex " << v;
}

TEST(LightVectors, FollowTheInverseModelTransformAtEveryAngleForEveryLight) {
    // The program's light, and lights moved across the page's range in the
    // light's own plane (z = -2): the vectors must follow the light they are
    // given, never the program's.
    const GLfloat lights[][4] = {
        {lightPosition[0], lightPosition[1], lightPosition[2], lightPosition[3]},
        {1, 2, -2, 1},
        {6, -6, -2, 1},
    };
    const double angles[] = {0.05, 1.0, 30.0, 90.0, 137.5, 180.0, 271.3, 359.95, -45.0};
    for (const GLfloat* eye : lights) {
        const lightmodel::Vec3 eyeLight = {eye[0], eye[1], eye[2]};
        for (double angle : angles) {
            SCOPED_TRACE("light (" + std::to_string(eye[0]) + ", " + std::to_string(eye[1]) +
                         "), angle " + std::to_string(angle));
            GLfloat inverse[16];
            invert(angle, inverse);
            GLfloat object[4] = {};
            GLfloat tangent[cubeVertexCount][3] = {};
            computeLightVectors(eye, inverse, object, tangent);

            const lightmodel::Vec3 light = lightmodel::objectLight(angle, eyeLight);
            EXPECT_NEAR(object[0], light.x, tolerance);
            EXPECT_NEAR(object[1], light.y, tolerance);
            EXPECT_NEAR(object[2], light.z, tolerance);
            // A rigid transform keeps the point's w and its distance from the
            // centre (sqrt(20) for the program's light): outside the cube
            // (corners at sqrt(3)) for each of these, so no vertex-to-light
            // vector is ever zero.
            EXPECT_NEAR(object[3], 1.0, tolerance);
            const lightmodel::Vec3 fromCentre = {eyeLight.x, eyeLight.y, eyeLight.z + 6.0};
            EXPECT_NEAR(std::sqrt(double(object[0]) * object[0] + double(object[1]) * object[1] +
                                  double(object[2]) * object[2]),
                        lightmodel::length(fromCentre), tolerance);

            for (int v = 0; v < cubeVertexCount; ++v) {
                SCOPED_TRACE("vertex " + std::to_string(v));
                const lightmodel::Vec3 expected = lightmodel::tangentLight(light, v);
                EXPECT_NEAR(tangent[v][0], expected.x, tolerance);
                EXPECT_NEAR(tangent[v][1], expected.y, tolerance);
                EXPECT_NEAR(tangent[v][2], expected.z, tolerance);
            }
        }
    }
}

}  // namespace
