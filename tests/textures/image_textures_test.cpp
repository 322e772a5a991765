// The two image textures: BMP files written here into a fresh Data/ folder,
// loaded with loadTextures and read back from OpenGL. Every test case runs in
// a process of its own, so each may open a window and change directory.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/output_capture.h"
#include "textures/image_textures.h"

namespace {

class ImageTextures : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(scratch_ / "Data");
        ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
        openTestWindow();
    }
    void TearDown() override { ASSERT_EQ(chdir("/"), 0); }
    ScratchDir scratch_;
};

GLint levelParameter(GLenum name) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}
GLint parameter(GLenum name) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Widths whose rows are not a multiple of 4 bytes: 15 and 375 bytes a row in
// the record, 16 and 376 in the file.
const TestPicture colourPicture = makeTestPicture(5, 3);
const TestPicture normalPicture = makeTestPicture(125, 7);

TEST_F(ImageTextures, BothPicturesReadBackAsWrittenAtTheirSizes) {
    writeFile("Data/white.bmp", encodeBmp24(colourPicture));
    writeFile("Data/normal3.bmp", encodeBmp24(normalPicture));
    OutputCapture out = startCapture(1), err = startCapture(2);
    const int loaded = loadTextures();
    EXPECT_EQ(stopCapture(err), "");
    EXPECT_EQ(stopCapture(out), "");
    ASSERT_EQ(loaded, 1);
    EXPECT_NE(imageTextures[0], imageTextures[1]);

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const TestPicture* pictures[2] = {&colourPicture, &normalPicture};
    for (int i = 0; i < 2; ++i) {
        const TestPicture& picture = *pictures[i];
        SCOPED_TRACE(i == 0 ? "colour texture" : "normal map");
        ASSERT_NE(imageTextures[i], 0u);
        glBindTexture(GL_TEXTURE_2D, imageTextures[i]);
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), picture.width);
        EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), picture.height);
        EXPECT_EQ(levelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
        EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
        if (levelParameter(GL_TEXTURE_WIDTH) != picture.width) continue;
        std::vector<unsigned char> texels(picture.rgb.size(), 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels, picture.rgb);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

TEST_F(ImageTextures, LeavesNormalMapBoundAndDefaultUnpackAlignment) {
    writeFile("Data/white.bmp", encodeBmp24(colourPicture));
    writeFile("Data/normal3.bmp", encodeBmp24(normalPicture));
    ASSERT_EQ(loadTextures(), 1);

    GLint unpack = 0, active = 0, bound = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(unpack, 4);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    EXPECT_EQ(static_cast<GLuint>(bound), imageTextures[1]);
}

TEST(LoadBitmap, NullNameGivesNothing) {
    EXPECT_EQ(loadBitmap(nullptr), nullptr);
}

// Loader refusals as they reach the user through loadTextures.
struct RefusalCase {
    const char* name;
    std::optional<std::vector<unsigned char>> white;  // nullopt: no such file
    std::vector<unsigned char> normal;
    const char* message;  // all that standard error receives
    bool normalOpened;
};

// 124 is the size of the fifth-version info header, which the loader does not take.
const std::vector<unsigned char> validColour = encodeBmp24(colourPicture);
const std::vector<unsigned char> validNormal = encodeBmp24(normalPicture);
const std::vector<unsigned char> v5Normal = encodeBmp24(normalPicture, 124);

const RefusalCase refusalCases[] = {
    {"ColourMissing", std::nullopt, {}, "", false},
    {"ColourEmpty", std::vector<unsigned char>{}, validNormal,
     "Error: Failed to open DIB file Data/white.bmp.\nData/white.bmp: the file is empty\n", false},
    {"NormalEmpty", validColour, {},
     "Error: Failed to open DIB file Data/normal3.bmp.\nData/normal3.bmp: the file is empty\n", true},
    {"NormalV5Header", validColour, v5Normal,
     "Error: Unknown DIB file format.\nData/normal3.bmp: an info header of 124 bytes (only the 40-byte "
     "and the 12-byte OS/2 headers are read)\n",
     true},
};

void PrintTo(const RefusalCase& k, std::ostream* os) { *os << k.name; }

class TextureRefusals : public ImageTextures, public testing::WithParamInterface<RefusalCase> {};

// The names of the files in Data/ that anyone opened since the watch began.
std::set<std::string> openedSince(int watch) {
    std::set<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) names.insert(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

TEST_P(TextureRefusals, ReturnZeroWithTheLoaderMessageOnly) {
    const RefusalCase& k = GetParam();
    if (k.white) writeFile("Data/white.bmp", *k.white);
    writeFile("Data/normal3.bmp", k.normal);

    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, "Data", IN_OPEN), 0);
    OutputCapture out = startCapture(1), err = startCapture(2);
    const int loaded = loadTextures();
    const std::string errText = stopCapture(err);
    const std::string outText = stopCapture(out);
    const std::set<std::string> opened = openedSince(watch);
    close(watch);

    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(errText, k.message);
    EXPECT_EQ(outText, "");
    EXPECT_EQ(opened.count("normal3.bmp") == 1, k.normalOpened);
    // No texture name was generated.
    EXPECT_EQ(imageTextures[0], 0u);
    EXPECT_EQ(imageTextures[1], 0u);
}

INSTANTIATE_TEST_SUITE_P(Loader, TextureRefusals, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& c) {
                             return std::string(c.param.name);
                         });

}  // namespace
