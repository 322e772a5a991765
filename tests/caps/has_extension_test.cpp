// The token matcher on line-feed separated lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "caps/extensions.h"
#include "tests/support/case_name.h"

namespace {

// `list` is handed to hasExtension exactly as written, `name` is the token to look for, and `what`
// labels the case in reports.
struct MatchCase {
    const char* what;
    const char* list;
    const char* name;
    bool found;
};

// A match needs a boundary at both ends. "XGL_ARB_multitexture" contains the name from its second
// character, but not at the start of a token. "GL_ARB_multitexture2" starts right but goes on, so
// the character after the name must be a line feed or the terminator. A near miss must not end the
// search either: the wanted token may come later.
const MatchCase matchCases[] = {
    {"only token", "GL_ARB_multitexture", "GL_ARB_multitexture", true},
    {"first of several", "GL_ARB_multitexture\nGL_EXT_a\nGL_EXT_b", "GL_ARB_multitexture", true},
    {"in the middle", "GL_EXT_a\nGL_ARB_texture_cube_map\nGL_EXT_b", "GL_ARB_texture_cube_map",
     true},
    {"last, no separator after", "GL_EXT_a\nGL_ARB_texture_env_dot3", "GL_ARB_texture_env_dot3",
     true},
    {"last, separator after", "GL_EXT_a\nGL_ARB_texture_env_dot3\n", "GL_ARB_texture_env_dot3",
     true},
    {"after a leading separator", "\nGL_EXT_texture_env_combine", "GL_EXT_texture_env_combine",
     true},
    {"after a double separator", "GL_EXT_a\n\nGL_EXT_texture_env_combine\nGL_EXT_b",
     "GL_EXT_texture_env_combine", true},
    {"name goes on: prefix only", "GL_ARB_multitexture2\nGL_EXT_a", "GL_ARB_multitexture", false},
    {"name goes on at the end", "GL_EXT_a\nGL_ARB_multitextureX", "GL_ARB_multitexture", false},
    {"name is the tail of a token", "XGL_ARB_multitexture", "GL_ARB_multitexture", false},
    {"token is a prefix of the name", "GL_ARB_multi\nGL_ARB_multitextur", "GL_ARB_multitexture",
     false},
    {"letters with others among them", "GL_ARB_multi_texture", "GL_ARB_multitexture", false},
    {"name spread over two tokens", "GL_ARB_multi\ntexture", "GL_ARB_multitexture", false},
    {"other letter case", "GL_arb_multitexture\nGL_ARB_MULTITEXTURE", "GL_ARB_multitexture",
     false},
    {"space is not a separator", "GL_EXT_a GL_ARB_multitexture", "GL_ARB_multitexture", false},
    {"nothing is trimmed", " GL_ARB_multitexture\nGL_ARB_multitexture ", "GL_ARB_multitexture",
     false},
    {"empty list", "", "GL_ARB_multitexture", false},
    {"only separators", "\n\n\n", "GL_ARB_multitexture", false},
};

// Readable test names and failure reports instead of the case's raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.what; }

class HasExtensionCases : public ::testing::TestWithParam<MatchCase> {};

TEST_P(HasExtensionCases, MatchesWholeTokensOnly) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(hasExtension(c.list, c.name), c.found) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, HasExtensionCases, ::testing::ValuesIn(matchCases),
                         caseName<MatchCase>);

// The list sits at the very end of a heap block of its own size, so a read of
// one byte past the terminator is a heap overflow that AddressSanitizer reports.
TEST(HasExtension, NeverReadsPastTheTerminator) {
    // These cases put the end of the list at the places where a matcher looks ahead. In the third,
    // the last token stops at "do" while the name still has "t3" to go, so the comparison meets
    // the terminator in the middle of the name.
    const struct {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"GL_EXT_a\nGL_ARB_texture_env_dot3", "GL_ARB_texture_env_dot3", true},
        {"GL_EXT_a\nGL_ARB_texture_env_dot3\n", "GL_ARB_texture_env_dot3", true},
        {"GL_EXT_a\nGL_ARB_texture_env_do", "GL_ARB_texture_env_dot3", false},
        {"GL_EXT_a\nGL_ARB_texture_env_dot3X", "GL_ARB_texture_env_dot3", false},
        {"GL_EXT_a\n", "GL_ARB_texture_env_dot3", false},
        {"", "GL_ARB_texture_env_dot3", false},
    };
    for (const auto& c : cases) {
        // The terminator is counted, so it is copied too and becomes the last byte of the block.
        const std::size_t size = std::strlen(c.list) + 1;
        char* exact = static_cast<char*>(std::malloc(size));
        ASSERT_NE(exact, nullptr);
        std::memcpy(exact, c.list, size);
        EXPECT_EQ(hasExtension(exact, c.name), c.found) << c.list;
        // The compared range includes the terminator, so a separator or terminator overwritten
        // during the search shows up here.
        EXPECT_EQ(std::memcmp(exact, c.list, size), 0) << "the list was written to";
        // The two expectations above are non-fatal, so a failed case still gets here and releases
        // its block.
        std::free(exact);
    }
}

}  // namespace
