// The extension check when its working copy cannot be allocated. This program
// is linked with malloc wrapped, so the wrapper below refuses the one request
// whose size is the fake list's length plus one; every other one goes through.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "caps/extensions.h"
#include "render/gl_queries.h"
#include "tests/support/output_capture.h"

extern "C" void* __real_malloc(std::size_t size);

namespace {
std::size_t refusedSize = 0;  // 0: refuse nothing
int refusals = 0;
int procQueries = 0;

// A length no other allocation on the way is likely to have.
const char driverList[] =
    "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_texture_cube_map "
    "GL_ARB_texture_env_dot3 GL_EXT_padding_to_an_unusual_length_xyz";

void APIENTRY fakeEntryPoint(GLenum) {}

const GLubyte* fakeExtensionString() { return reinterpret_cast<const GLubyte*>(driverList); }

GlProcedure fakeProcAddress(const char*) {
    ++procQueries;
    return reinterpret_cast<GlProcedure>(fakeEntryPoint);
}
}  // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
    if (refusedSize != 0 && size == refusedSize) {
        ++refusals;
        return nullptr;
    }
    return __real_malloc(size);
}

namespace {

TEST(CheckExtensionsAllocation, NoWorkingCopyMeansFalseAndOutOfMemoryOnStandardError) {
    multitexture::glActiveTextureARB = nullptr;
    multitexture::glClientActiveTextureARB = nullptr;
    queryExtensionString = fakeExtensionString;
    queryProcAddress = fakeProcAddress;
    OutputCapture out = startCapture(1);
    OutputCapture err = startCapture(2);

    refusedSize = sizeof driverList;
    const bool answer = checkExtensions();
    refusedSize = 0;

    const std::string errors = stopCapture(err);
    const std::string written = stopCapture(out);
    useRealGlQueries();
    // Without the refusal this list passes, so false here is the refusal's doing.
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(answer);
    EXPECT_EQ(procQueries, 0);
    EXPECT_EQ(written, "");
    // Said, so that the missing-extension messages after it are not taken for the cause.
    EXPECT_EQ(errors, "Out of memory.\n");
    EXPECT_EQ(multitexture::glActiveTextureARB, nullptr);
    EXPECT_EQ(multitexture::glClientActiveTextureARB, nullptr);
}

}  // namespace
