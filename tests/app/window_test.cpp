// The window, the projection and the fixed state, read back from OpenGL.
// Each test runs in a process of its own.
// gtest first: the X11 headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cmath>
#include <string>

#include "app/window.h"
#include "tests/support/gl_state.h"
#include "tests/support/gl_window.h"

namespace {

using Matrix = double[16];  // column-major, element k + 4m is row k, column m

void readMatrix(GLenum which, Matrix out) {
    GLfloat m[16];
    glGetFloatv(which, m);
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

void expectMatrixNear(const Matrix actual, const Matrix expected, double tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// What gluPerspective should produce, from its textbook definition.
void perspectiveModel(double fovyDegrees, double aspect, double zNear, double zFar, Matrix m) {
    const double f = 1.0 / std::tan(fovyDegrees * M_PI / 360.0);
    for (int i = 0; i < 16; ++i) m[i] = 0.0;
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0;
    m[14] = 2.0 * zFar * zNear / (zNear - zFar);
}

TEST(Window, OpensAtItsPlaceAndSizeWithItsTitleWhateverTheCommandLineSays) {
    // What users and scripts know the window by is written once, in
    // cmake/facts.cmake; app/window.h, the scripts, the page's tests and the
    // packages all read it from the files the build writes from there
    // (tests/cmake/facts_test.cmake changes each fact and follows it).
    //
    // GLUT takes -geometry from the command line; the program's own position
    // and size are set afterwards and win.
    static char program[] = "bumpmap", geometry[] = "-geometry", value[] = "320x200+7+9";
    static char* argv[] = {program, geometry, value, nullptr};
    int argc = 3;
    openWindow(&argc, argv);
    EXPECT_EQ(argc, 1) << "GLUT removes the options it knows";

    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), windowWidth);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), windowHeight);
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), windowX);
    EXPECT_EQ(glutGet(GLUT_WINDOW_Y), windowY);
    EXPECT_EQ(glutGet(GLUT_WINDOW_DOUBLEBUFFER), 1);
    EXPECT_EQ(glutGet(GLUT_WINDOW_RGBA), 1);
    EXPECT_GT(glutGet(GLUT_WINDOW_DEPTH_SIZE), 0);

    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    ASSERT_NE(display, nullptr);
    char* title = nullptr;
    ASSERT_NE(XFetchName(display, window, &title), 0);
    EXPECT_STREQ(title, windowTitle);
    XFree(title);
}

TEST(Reshape, CoversTheWindowWithA45DegreePerspectiveAndLeavesTheModelviewReset) {
    openTestWindow();
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);  // something for the reshape to reset
    reshapeWindow(windowWidth, windowHeight);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], windowWidth);
    EXPECT_EQ(viewport[3], windowHeight);

    Matrix projection, expected;
    readMatrix(GL_PROJECTION_MATRIX, projection);
    perspectiveModel(45.0, static_cast<double>(windowWidth) / windowHeight, 1.0, 1000.0, expected);
    expectMatrixNear(projection, expected, 1e-6);

    EXPECT_EQ(glstate::integer(GL_MATRIX_MODE), GL_MODELVIEW);
    Matrix modelview, identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    readMatrix(GL_MODELVIEW_MATRIX, modelview);
    expectMatrixNear(modelview, identity, 0.0);
}

TEST(Reshape, TakesAZeroHeightAsOneRow) {
    openTestWindow();
    reshapeWindow(640, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1);
    Matrix projection, expected;
    readMatrix(GL_PROJECTION_MATRIX, projection);
    perspectiveModel(45.0, 640.0, 1.0, 1000.0, expected);  // aspect = width / 1
    expectMatrixNear(projection, expected, 1e-6);
}

TEST(FixedState, IsSmoothGreyWhiteDepthTestedAndBackFaceCulled) {
    openTestWindow();
    setFixedState();
    GLfloat clear[4], colour[4], depth = 0;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(clear[i], grey[i]);
        EXPECT_FLOAT_EQ(colour[i], 1.0f);
    }
    EXPECT_FLOAT_EQ(depth, 1.0f);

    struct {
        GLenum name;
        GLint expected;
    } const integers[] = {
        {GL_SHADE_MODEL, GL_SMOOTH},
        {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
        {GL_DEPTH_FUNC, GL_LEQUAL},
        {GL_CULL_FACE_MODE, GL_BACK},  // OpenGL's defaults, relied on by the winding
        {GL_FRONT_FACE, GL_CCW},
    };
    for (const auto& c : integers)
        EXPECT_EQ(glstate::integer(c.name), c.expected) << std::hex << "0x" << c.name;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

}  // namespace
