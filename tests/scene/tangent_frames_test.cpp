// The tangent frames' lines as OpenGL draws them over the cube, against the
// model of where their ends project (tests/support/frame_lines_model.h), at
// angles that show each face, with the light vectors and with the light
// moved; and the program's next frame drawn as it is without them.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "app/window.h"
#include "scene/cube_tables.h"
#include "scene/frame.h"
#include "scene/tangent_frames.h"
#include "tests/support/frame_lines_model.h"
#include "tests/support/gl_window.h"
#include "tests/support/program_start.h"

namespace {

const std::size_t frameBytes = static_cast<std::size_t>(windowWidth * windowHeight * 4);

std::vector<unsigned char> drawnFrame(float angle, const GLfloat light[4], bool frames,
                                      bool lightVectors) {
    prepareFrame(angle, light);
    drawCube();
    if (frames) drawTangentFrames(true, lightVectors);
    std::vector<unsigned char> rgba(frameBytes);
    readFramePixels(rgba.data(), windowWidth, windowHeight);
    return rgba;
}

TEST(TangentFrames, LinesEndWhereTheModelProjectsThem) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    struct Case {
        float angle;
        GLfloat light[4];
        bool lightVectors;
    };
    const GLfloat* own = lightPosition;
    const Case cases[] = {
        {30.0f, {own[0], own[1], own[2], 1}, false},
        {135.0f, {own[0], own[1], own[2], 1}, false},
        {230.0f, {own[0], own[1], own[2], 1}, true},
        {300.0f, {3, 2.5f, own[2], 1}, true},  // moved, as the page's reader may
    };
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + (c.lightVectors ? ", light vectors" : ""));
        const std::vector<unsigned char> rgba = drawnFrame(c.angle, c.light, true, c.lightVectors);
        checked += framelines::expectLinesWhereTheModelPutsThem(
            c.angle, windowWidth, windowHeight, {c.light[0], c.light[1], c.light[2]}, c.lightVectors,
            [&](int px, int py) { return &rgba[static_cast<std::size_t>((py * windowWidth + px) * 4)]; });
    }
    EXPECT_GE(checked, 30);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The lines turn the units off, leave their arrays unread and draw from a
// colour array: the next frame sets the units up again, and finds the colour
// array off and the colour white.
TEST(TangentFrames, LeaveTheNextFrameAsTheProgramDrawsIt) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    const std::vector<unsigned char> plain = drawnFrame(30.0f, lightPosition, false, false);
    drawnFrame(200.0f, lightPosition, true, true);
    const std::vector<unsigned char> after = drawnFrame(30.0f, lightPosition, false, false);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < frameBytes; ++i) differing += after[i] != plain[i];
    EXPECT_EQ(differing, 0u);
}

}  // namespace
