// Both capability checks against the real driver, in the program's window.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>  // the ARB names, past what the gl.h of Windows declares

#include <cstring>
#include <string>

#include "caps/extensions.h"
#include "caps/texture_units.h"
#include "render/gl_queries.h"
#include "tests/support/gl_state.h"
#include "tests/support/gl_window.h"

TEST(CapsOnRealDriver, BothChecksPassAndEntryPointsWork) {
    openTestWindow();
    useRealGlQueries();
    const char* driverList = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(driverList, nullptr);
    const std::string before = driverList;

    ASSERT_TRUE(checkExtensions());
    EXPECT_EQ(before, driverList);
    ASSERT_NE(multitexture::glActiveTextureARB, nullptr);
    ASSERT_NE(multitexture::glClientActiveTextureARB, nullptr);

    ASSERT_TRUE(checkTextureUnits());
    EXPECT_GE(maxTextureUnits, 3);

    // The addresses are the driver's own functions: calling them moves the
    // active units, which the driver then reports back.
    multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
    multitexture::glClientActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_EQ(glstate::integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
    EXPECT_EQ(glstate::integer(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
    multitexture::glClientActiveTextureARB(GL_TEXTURE0_ARB);
}
