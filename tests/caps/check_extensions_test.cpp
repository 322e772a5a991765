// The extension check against fake drivers: the list, the procedure query and
// the console are all replaced, so no window is needed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "caps/extensions.h"
#include "render/gl_queries.h"
#include "tests/support/output_capture.h"
#include "tests/support/case_name.h"
#include "tests/support/confirmation_line.h"

namespace {

const std::string confirmationLine = confirmationText + "\n";

// What the fake driver says. The list lives in a writable array so that the
// test can see whether the check wrote into it.
char driverList[512];
bool driverHasList = true;
bool activeKnown = true;
bool clientActiveKnown = true;
std::vector<std::string> procQueries;

void APIENTRY fakeActiveTexture(GLenum) {}
void APIENTRY fakeClientActiveTexture(GLenum) {}

const GLubyte* fakeExtensionString() {
    return driverHasList ? reinterpret_cast<const GLubyte*>(driverList) : nullptr;
}

GlProcedure fakeProcAddress(const char* name) {
    procQueries.push_back(name);
    if (std::strcmp(name, "glActiveTextureARB") == 0 && activeKnown)
        return reinterpret_cast<GlProcedure>(fakeActiveTexture);
    if (std::strcmp(name, "glClientActiveTextureARB") == 0 && clientActiveKnown)
        return reinterpret_cast<GlProcedure>(fakeClientActiveTexture);
    return nullptr;
}

// All four names among others, not in the order they are checked, with the
// irregular spacing a driver may produce.
const char fullList[] =
    " GL_EXT_bgra GL_ARB_texture_env_dot3  GL_ARB_texture_cube_map GL_ARB_multitexture_x "
    "GL_EXT_texture_env_combine GL_ARB_multitexture GL_EXT_abgr";

class CheckExtensions : public ::testing::Test {
protected:
    OutputCapture out;  // standard output's descriptor

    void SetUp() override {
        std::strcpy(driverList, fullList);
        driverHasList = activeKnown = clientActiveKnown = true;
        procQueries.clear();
        multitexture::glActiveTextureARB = nullptr;
        multitexture::glClientActiveTextureARB = nullptr;
        queryExtensionString = fakeExtensionString;
        queryProcAddress = fakeProcAddress;
        out = startCapture(1);
    }

    void TearDown() override {
        stopCapture(out);
        useRealGlQueries();
        multitexture::glActiveTextureARB = nullptr;
        multitexture::glClientActiveTextureARB = nullptr;
    }

    // Every way of failing leaves the same trace: nothing, not even in the
    // stream's buffer. The capture goes on after, for a case that fails twice.
    void expectFailedQuietly() {
        EXPECT_EQ(stopCapture(out), "");
        out = startCapture(1);
        EXPECT_EQ(multitexture::glActiveTextureARB, nullptr);
        EXPECT_EQ(multitexture::glClientActiveTextureARB, nullptr);
    }
};

TEST_F(CheckExtensions, AllFourPresentSetsEntryPointsAndConfirmsOnce) {
    const bool found = checkExtensions();
    // The line is flushed once it is complete, not left in the buffer: a
    // byte written to the descriptor itself, past C's buffer, comes after it.
    const bool marked = write(1, "|", 1) == 1;
    const std::string written = stopCapture(out);

    EXPECT_TRUE(found);
    EXPECT_EQ(multitexture::glActiveTextureARB, &fakeActiveTexture);
    EXPECT_EQ(multitexture::glClientActiveTextureARB, &fakeClientActiveTexture);
    EXPECT_EQ(procQueries,
              (std::vector<std::string>{"glActiveTextureARB", "glClientActiveTextureARB"}));
    ASSERT_TRUE(marked);
    EXPECT_EQ(written, confirmationLine + "|");
    // The driver's string keeps its spaces: only the working copy changed.
    EXPECT_STREQ(driverList, fullList);
}

// Lists that lack a name, or hold only a near miss of it.
struct MissingCase {
    const char* what;
    const char* list;
};

const MissingCase missingCases[] = {
    {"no GL_ARB_multitexture",
     "GL_EXT_texture_env_combine GL_ARB_texture_cube_map GL_ARB_texture_env_dot3"},
    {"no GL_EXT_texture_env_combine",
     "GL_ARB_multitexture GL_ARB_texture_cube_map GL_ARB_texture_env_dot3"},
    {"no GL_ARB_texture_cube_map",
     "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_texture_env_dot3"},
    {"no GL_ARB_texture_env_dot3",
     "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_texture_cube_map"},
    {"only a longer name",
     "GL_ARB_multitexture GL_EXT_texture_env_combine2 GL_ARB_texture_cube_map "
     "GL_ARB_texture_env_dot3"},
    {"only another letter case",
     "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_Texture_Cube_Map "
     "GL_ARB_texture_env_dot3"},
    {"names run together",
     "GL_ARB_multitexture GL_EXT_texture_env_combineGL_ARB_texture_cube_map "
     "GL_ARB_texture_env_dot3"},
    {"tab is no separator",
     "GL_ARB_multitexture\tGL_EXT_texture_env_combine GL_ARB_texture_cube_map "
     "GL_ARB_texture_env_dot3"},
    {"empty list", ""},
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.what; }

class CheckExtensionsMissing : public CheckExtensions,
                               public ::testing::WithParamInterface<MissingCase> {};

TEST_P(CheckExtensionsMissing, FailsWithoutFetchingOrWriting) {
    const MissingCase& c = GetParam();
    std::strcpy(driverList, c.list);
    EXPECT_FALSE(checkExtensions()) << c.what;
    // No entry point is asked for once a name is missing.
    EXPECT_TRUE(procQueries.empty()) << c.what;
    expectFailedQuietly();
    EXPECT_STREQ(driverList, c.list);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckExtensionsMissing, ::testing::ValuesIn(missingCases),
                         caseName<MissingCase>);

TEST_F(CheckExtensions, NoListFails) {
    driverHasList = false;
    EXPECT_FALSE(checkExtensions());
    EXPECT_TRUE(procQueries.empty());
    expectFailedQuietly();
}

// The list names the extension but the window system has no address for one
// entry point: calling it in the first frame would crash, so the check fails.
TEST_F(CheckExtensions, NoAddressForEitherEntryPointFails) {
    for (int missing = 0; missing < 2; ++missing) {
        SCOPED_TRACE(missing == 0 ? "glActiveTextureARB" : "glClientActiveTextureARB");
        activeKnown = missing != 0;
        clientActiveKnown = missing == 0;
        EXPECT_FALSE(checkExtensions());
        expectFailedQuietly();
    }
}

}  // namespace
