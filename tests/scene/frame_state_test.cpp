// What OpenGL holds after the frame's own calls: the model transform of the
// angle it drew, the inverse read back from the matrix stack, the light it
// carried and the three texture units as they stand at the draw. Each test
// runs in a process of its own with one window.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string>

#include "caps/extensions.h"
#include "scene/cube_tables.h"
#include "scene/frame.h"
#include "scene/light_transform.h"
#include "tests/support/light_model.h"
#include "tests/support/program_start.h"
#include "tests/support/gl_state.h"
#include "tests/support/gl_window.h"
#include "textures/image_textures.h"
#include "textures/normalization_cube_map.h"

namespace {

void loadModelTransform(float angle) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -6.0f);
    glRotatef(angle, 0.1f, 0.3f, 0.0f);
}

TEST(InverseModelview, IsReadBackWithoutDisturbingTheModelTransform) {
    openTestWindow();
    // The driver builds the rotation in single precision from a float angle;
    // its entries are within a few float units of the double model.
    constexpr double tolerance = 1e-5;
    const float angles[] = {0.0f, 0.05f, 12.5f, 90.0f, 200.0f, 359.95f};
    for (float angle : angles) {
        SCOPED_TRACE("angle " + std::to_string(angle));
        loadModelTransform(angle);
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        readInverseModelview(angle);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "model transform changed";
        EXPECT_EQ(glstate::integer(GL_MODELVIEW_STACK_DEPTH), 1);

        // Rotate(-a) * Translate(0, 0, 6), the exact inverse of the model.
        double expected[16];
        lightmodel::inverseModel(angle, expected);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(inverseModelview[i], expected[i], tolerance) << i;

        // And through the pure step: the light lands where the model puts it.
        computeLightVectors(lightPosition, inverseModelview, objectLight, tangentLight);
        const lightmodel::Vec3 light = lightmodel::objectLight(angle);
        EXPECT_NEAR(objectLight[0], light.x, tolerance);
        EXPECT_NEAR(objectLight[1], light.y, tolerance);
        EXPECT_NEAR(objectLight[2], light.z, tolerance);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The modelview matrix against the model transform at `angle`.
void expectModelTransform(double angle, double tolerance) {
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    double expected[16];
    lightmodel::modelTransform(angle, expected);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelview[i], expected[i], tolerance) << "element " << i;
}

TEST(Frame, LeavesTheModelTransformOfTheAngleItDrewAndAdvancesTheAngle) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    ASSERT_EQ(rotationAngle, 0.0f);
    renderFrame();
    expectModelTransform(0.0, 0.0);  // angle 0: exactly Translate(0, 0, -6)
    EXPECT_EQ(rotationAngle, 0.05f);

    // After n frames the last one drew the running sum of n - 1 steps.
    float drawn = 0.05f;
    for (int n = 2; n <= 500; ++n) {
        renderFrame();
        if (n < 500) drawn += 0.05f;
    }
    expectModelTransform(drawn, 1e-5);
    EXPECT_FLOAT_EQ(rotationAngle, drawn + 0.05f);

    EXPECT_EQ(glstate::integer(GL_MATRIX_MODE), GL_MODELVIEW) << "the frame never switches matrix mode";
}

struct UnitState {
    GLenum unit;
    bool texture2D, cubeMap;
    GLuint binding2D, bindingCube;  // checked only where the target is enabled
    const void* texCoords;
    GLint texCoordSize;
    GLenum texCoordType;
    GLint envMode;
};

TEST(TexturePipeline, StandsAsSetAfterOneFrame) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    renderFrame();

    // The frame ends with unit 2 selected on both sides.
    EXPECT_EQ(glstate::integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
    EXPECT_EQ(glstate::integer(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);

    // The geometry: cubeVertices in place, three ints a vertex.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(glstate::pointer(GL_VERTEX_ARRAY_POINTER), static_cast<const void*>(cubeVertices));
    EXPECT_EQ(glstate::integer(GL_VERTEX_ARRAY_SIZE), 3);
    EXPECT_EQ(glstate::integer(GL_VERTEX_ARRAY_TYPE), GL_INT);
    EXPECT_EQ(glstate::integer(GL_VERTEX_ARRAY_STRIDE), 0);

    const UnitState units[] = {
        {GL_TEXTURE0_ARB, true, false, imageTextures[normalMapTexture], 0, cubeTexCoords, 2, GL_INT,
         GL_MODULATE},
        {GL_TEXTURE1_ARB, false, true, 0, normalizationCubeMapTexture, &tangentLight[0][0], 3,
         GL_FLOAT, GL_COMBINE_EXT},
        {GL_TEXTURE2_ARB, true, false, imageTextures[colourTexture], 0, cubeTexCoords, 2, GL_INT,
         GL_MODULATE},
    };
    for (const UnitState& u : units) {
        SCOPED_TRACE("unit " + std::to_string(u.unit - GL_TEXTURE0_ARB));
        multitexture::glActiveTextureARB(u.unit);
        multitexture::glClientActiveTextureARB(u.unit);

        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, u.texture2D);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_CUBE_MAP_ARB) == GL_TRUE, u.cubeMap);
        if (u.texture2D) {
            EXPECT_EQ(static_cast<GLuint>(glstate::integer(GL_TEXTURE_BINDING_2D)), u.binding2D);
        }
        if (u.cubeMap) {
            EXPECT_EQ(static_cast<GLuint>(glstate::integer(GL_TEXTURE_BINDING_CUBE_MAP_ARB)), u.bindingCube);
        }

        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        // unit 1: tangentLight itself, never a copy
        EXPECT_EQ(glstate::pointer(GL_TEXTURE_COORD_ARRAY_POINTER), u.texCoords);
        EXPECT_EQ(glstate::integer(GL_TEXTURE_COORD_ARRAY_SIZE), u.texCoordSize);
        EXPECT_EQ(static_cast<GLenum>(glstate::integer(GL_TEXTURE_COORD_ARRAY_TYPE)), u.texCoordType);
        EXPECT_EQ(glstate::integer(GL_TEXTURE_COORD_ARRAY_STRIDE), 0);

        EXPECT_EQ(glstate::texEnv(GL_TEXTURE_ENV_MODE), u.envMode);
    }

    // Unit 1's combiner: the dot product of its own texel with unit 0's
    // result; everything it does not set keeps OpenGL's default.
    multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
    const struct {
        GLenum name;
        GLint value;
        const char* what;
    } combiner[] = {
        {GL_COMBINE_RGB_EXT, GL_DOT3_RGB_ARB, "rgb function"},
        {GL_SOURCE0_RGB_EXT, GL_TEXTURE, "source 0"},
        {GL_SOURCE1_RGB_EXT, GL_PREVIOUS_EXT, "source 1"},
        {GL_OPERAND0_RGB_EXT, GL_SRC_COLOR, "operand 0"},
        {GL_OPERAND1_RGB_EXT, GL_SRC_COLOR, "operand 1"},
        {GL_COMBINE_ALPHA_EXT, GL_MODULATE, "alpha function"},
    };
    for (const auto& c : combiner) EXPECT_EQ(glstate::texEnv(c.name), c.value) << c.what;
    EXPECT_EQ(glstate::texEnvFloat(GL_RGB_SCALE_EXT), 1.0f);

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The frame carries the light it is handed: a light the page's reader moved,
// the program's, and the program's own frame, which hands it lightPosition.
TEST(PrepareFrame, CarriesTheLightItIsGivenAndTheProgramsFrameItsOwn) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    constexpr double tolerance = 1e-5;
    auto expectObjectLight = [](double angle, lightmodel::Vec3 eyeLight) {
        const lightmodel::Vec3 light = lightmodel::objectLight(angle, eyeLight);
        EXPECT_NEAR(objectLight[0], light.x, tolerance);
        EXPECT_NEAR(objectLight[1], light.y, tolerance);
        EXPECT_NEAR(objectLight[2], light.z, tolerance);
        const lightmodel::Vec3 atVertex = lightmodel::tangentLight(light, 5);
        EXPECT_NEAR(tangentLight[5][0], atVertex.x, tolerance);
        EXPECT_NEAR(tangentLight[5][1], atVertex.y, tolerance);
        EXPECT_NEAR(tangentLight[5][2], atVertex.z, tolerance);
    };
    const GLfloat moved[4] = {1, 2, -2, 1};
    prepareFrame(75.0f, moved);
    {
        SCOPED_TRACE("moved light");
        expectObjectLight(75.0, {1, 2, -2});
    }
    prepareFrame(75.0f, lightPosition);
    {
        SCOPED_TRACE("the program's light");
        expectObjectLight(75.0, lightmodel::programLight);
    }
    // A moved light last, so that the program's frame must put its own back.
    prepareFrame(75.0f, moved);
    ASSERT_EQ(rotationAngle, 0.0f);
    renderFrame();
    {
        SCOPED_TRACE("the program's frame");
        expectObjectLight(0.0, lightmodel::programLight);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
