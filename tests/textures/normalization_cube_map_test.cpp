// The normalization cube map as OpenGL holds it after start-up builds it.
// Every test case runs in a process of its own, with one window.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>  // the ARB names, past what the gl.h of Windows declares

#include <cstdlib>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gl_state.h"
#include "tests/support/gl_window.h"
#include "tests/support/cube_map_model.h"
#include "tests/support/output_capture.h"
#include "textures/normalization_cube_map.h"

namespace {

const GLenum faceTargets[model::faceCount] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, GL_TEXTURE_CUBE_MAP_NEGATIVE_X_ARB,
    GL_TEXTURE_CUBE_MAP_POSITIVE_Y_ARB, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y_ARB,
    GL_TEXTURE_CUBE_MAP_POSITIVE_Z_ARB, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB,
};
using model::faceNames;

// Every request for a face buffer, so a test sees how many and how large.
std::vector<std::size_t> requestedSizes;
void* countingAllocate(std::size_t size) {
    requestedSizes.push_back(size);
    return std::malloc(size);
}
void* noMemory(std::size_t size) {
    requestedSizes.push_back(size);
    return nullptr;
}

GLint cubeMapParameter(GLenum name) { return glstate::texParameter(GL_TEXTURE_CUBE_MAP_ARB, name); }

GLint faceLevelParameter(int face, GLint level, GLenum name) {
    return glstate::levelParameter(faceTargets[face], level, name);
}

// Clamped and linear whether or not the faces could be filled; R wrap untouched.
void expectParametersAndBinding() {
    EXPECT_EQ(cubeMapParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(cubeMapParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(cubeMapParameter(GL_TEXTURE_WRAP_R), GL_REPEAT);
    EXPECT_EQ(cubeMapParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(cubeMapParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    EXPECT_EQ(glstate::integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_NE(normalizationCubeMapTexture, 0u);
    EXPECT_EQ(static_cast<GLuint>(glstate::integer(GL_TEXTURE_BINDING_CUBE_MAP_ARB)),
              normalizationCubeMapTexture);
}

TEST(NormalizationCubeMap, FacesReadBackAsTheModel) {
    openTestWindow();
    allocateFaceBuffer = countingAllocate;
    createNormalizationCubeMap();

    // One buffer of one face's bytes serves all six.
    ASSERT_EQ(requestedSizes.size(), 1u);
    EXPECT_EQ(requestedSizes[0], 12288u);

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int f = 0; f < model::faceCount; ++f) {
        EXPECT_EQ(faceLevelParameter(f, 0, GL_TEXTURE_WIDTH), 64) << faceNames[f];
        EXPECT_EQ(faceLevelParameter(f, 0, GL_TEXTURE_HEIGHT), 64) << faceNames[f];
        EXPECT_EQ(faceLevelParameter(f, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8) << faceNames[f];
        EXPECT_EQ(faceLevelParameter(f, 1, GL_TEXTURE_WIDTH), 0) << faceNames[f] << ": a mipmap level";

        std::vector<unsigned char> actual(model::faceBytes, 0);
        glGetTexImage(faceTargets[f], 0, GL_RGB, GL_UNSIGNED_BYTE, actual.data());
        model::expectFaceMatches(f, actual);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    expectParametersAndBinding();
    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(unpack, 4) << "the pixel-store state is never changed";
}

TEST(NormalizationCubeMap, WithoutFaceBufferReportsAndLeavesFacesEmpty) {
    openTestWindow();
    allocateFaceBuffer = noMemory;
    OutputCapture out = startCapture(1);
    createNormalizationCubeMap();  // returning at all is start-up carrying on
    const std::string beforeFlush = capturedBytes(out);
    const std::string written = stopCapture(out);

    EXPECT_EQ(beforeFlush, "") << "the message form does not flush";
    EXPECT_EQ(written, "Not enough memory.");
    EXPECT_EQ(requestedSizes.size(), 1u);
    for (int f = 0; f < model::faceCount; ++f)
        EXPECT_EQ(faceLevelParameter(f, 0, GL_TEXTURE_WIDTH), 0) << faceNames[f] << " was uploaded";
    expectParametersAndBinding();
}

// The pending message is written out when the process ends through exit.
TEST(NormalizationCubeMap, MemoryMessageReachesStdoutAtExit) {
    const ChildResult child = runChild({CUBE_MAP_MEMORY_PROBE}, "");
    EXPECT_EQ(child.out, "Not enough memory.");
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.exitStatus, 0) << child.err;
}

}  // namespace
