// The two image textures: BMP files written here into a fresh Data/ folder,
// loaded with loadTextures and read back from OpenGL. Every test case runs in
// a process of its own, so each may open a window and change directory.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>  // the ARB names, past what the gl.h of Windows declares

#include <vector>

#include "bumpmap_facts.h"
#include "tests/support/gl_state.h"
#include "tests/support/output_capture.h"
#include "tests/textures/image_textures_fixture.h"
#include "textures/image_textures.h"

namespace {

// Asks about level 0 of whatever texture is bound to GL_TEXTURE_2D, so the texture under test has
// to be bound first.
GLint levelParameter(GLenum name) { return glstate::levelParameter(GL_TEXTURE_2D, 0, name); }
GLint parameter(GLenum name) { return glstate::texParameter(GL_TEXTURE_2D, name); }

TEST_F(ImageTextures, BothPicturesReadBackAsWrittenAtTheirSizes) {
    writeFile(facts::colourPicture, encodeBmp24(colourPicture));
    writeFile(facts::normalMap, encodeBmp24(normalPicture));
    OutputCapture out = startCapture(1), err = startCapture(2);
    const int loaded = loadTextures();
    EXPECT_EQ(stopCapture(err), "");
    EXPECT_EQ(stopCapture(out), "");
    // Checked only after both captures have ended, because a failed ASSERT returns at once and
    // would leave the descriptors diverted.
    ASSERT_EQ(loaded, 1);
    EXPECT_NE(imageTextures[colourTexture], imageTextures[normalMapTexture]);

    // Rows are read back tightly packed. With the default alignment of 4, each 15-byte row of the
    // 5 by 3 picture would start 16 bytes after the last, and OpenGL would write past the 45 bytes
    // of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    struct Upload {
        int texture;
        const TestPicture& picture;
        const char* what;
    };
    const Upload uploads[] = {{colourTexture, colourPicture, "colour texture"},
                              {normalMapTexture, normalPicture, "normal map"}};
    for (const Upload& upload : uploads) {
        const TestPicture& picture = upload.picture;
        SCOPED_TRACE(upload.what);
        // Name 0 would bind the default texture, and the checks below would describe that instead.
        ASSERT_NE(imageTextures[upload.texture], 0u);
        glBindTexture(GL_TEXTURE_2D, imageTextures[upload.texture]);
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), picture.width);
        EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), picture.height);
        EXPECT_EQ(levelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
        EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
        // The buffer is sized from the picture, and glGetTexImage writes the whole level, so a
        // wider texture would overrun it.
        if (levelParameter(GL_TEXTURE_WIDTH) != picture.width) continue;
        std::vector<unsigned char> texels(picture.rgb.size(), 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        // The first pixel is 1, 90, 200 here but 200, 90, 1 in the file, so an unswapped channel
        // order fails.
        EXPECT_EQ(texels, picture.rgb);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

TEST_F(ImageTextures, LeavesNormalMapBoundAndDefaultUnpackAlignment) {
    writeFile(facts::colourPicture, encodeBmp24(colourPicture));
    writeFile(facts::normalMap, encodeBmp24(normalPicture));
    ASSERT_EQ(loadTextures(), 1);

    // 4 is OpenGL's initial value; a loader that changes it for its uploads must put it back.
    EXPECT_EQ(glstate::integer(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(glstate::integer(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    // The binding belongs to the active texture unit, hence the unit check before it.
    EXPECT_EQ(static_cast<GLuint>(glstate::integer(GL_TEXTURE_BINDING_2D)), imageTextures[normalMapTexture]);
}

// Needs neither the window nor the Data/ folder, so it does without the fixture.
TEST(LoadBitmap, NullNameGivesNothing) {
    EXPECT_EQ(loadBitmap(nullptr), nullptr);
}

}  // namespace
