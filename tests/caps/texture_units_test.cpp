// The texture-unit check against a fake glGetIntegerv.
#include <GL/gl.h>
#include <GL/glext.h>  // the ARB names, past what the gl.h of Windows declares
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "caps/texture_units.h"
#include "render/gl_queries.h"

namespace {

// The fake receives no context of its own, so each case hands it a script through these globals
// before the check runs.
bool writesAnswer = true;
GLint answer = 0;
std::vector<GLenum> askedFor;

void fakeInteger(GLenum name, GLint* value) {
    askedFor.push_back(name);
    // Left alone, *value keeps whatever the caller stored there, as with glGetIntegerv after an
    // error.
    if (writesAnswer) *value = answer;
}

struct UnitCase {
    bool written;  // false: the driver rejects the query and writes nothing
    GLint units;
    bool enough;
};

void PrintTo(const UnitCase& c, std::ostream* os) {
    if (c.written)
        *os << c.units;
    else
        *os << "nothing written";
}

class CheckTextureUnits : public ::testing::TestWithParam<UnitCase> {
protected:
    void SetUp() override {
        // This global outlives a case, so a count left by the case before could pass for this
        // one's.
        maxTextureUnits = 0;
        askedFor.clear();
        queryInteger = fakeInteger;
    }
    void TearDown() override { useRealGlQueries(); }
};

TEST_P(CheckTextureUnits, NeedsAtLeastThree) {
    const UnitCase& c = GetParam();
    writesAnswer = c.written;
    answer = c.units;
    EXPECT_EQ(checkTextureUnits(), c.enough) << c.units;
    EXPECT_EQ(askedFor, std::vector<GLenum>{GLenum(GL_MAX_TEXTURE_UNITS_ARB)});
    // The count is kept even when it is too small: 2 fails the check yet stays 2.
    EXPECT_EQ(maxTextureUnits, c.written ? c.units : 0);
}

// The lowest int is written as a subtraction because 2147483648 does not fit an int. The 99 is
// never delivered; it is large enough to pass, so a leak of it would show.
INSTANTIATE_TEST_SUITE_P(Table, CheckTextureUnits,
                         ::testing::Values(UnitCase{true, 3, true}, UnitCase{true, 2, false},
                                           UnitCase{true, 4, true}, UnitCase{true, 8, true},
                                           UnitCase{true, 0, false}, UnitCase{true, -1, false},
                                           UnitCase{true, -2147483647 - 1, false},
                                           UnitCase{false, 99, false}),
                         [](const ::testing::TestParamInfo<UnitCase>& p) {
                             const UnitCase& c = p.param;
                             if (!c.written) return std::string("untouched");
                             const std::string digits = std::to_string(c.units);
                             // Test names cannot hold a minus sign, so -1 becomes minus1.
                             return digits[0] == '-' ? "minus" + digits.substr(1) : digits;
                         });

}  // namespace
