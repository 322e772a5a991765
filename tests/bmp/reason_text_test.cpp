// Filling a reason's wording with the numbers a check compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "bmp/reason_text.h"

namespace {

// Each row's wording goes through fillReason and the whole text is compared, so digit grouping,
// singular units and zero-padded hex must match exactly, and an unknown name or unclosed brace
// must come back as written.
TEST(ReasonText, FillsEachNameInItsStyle) {
    const struct {
        const char* wording;
        // Signed 64 bits hold both 0xff000000 as a positive number and INT64_MIN, whose magnitude
        // has no positive int64_t.
        int64_t value;
        const char* expected;
    } cases[] = {
        {"{n}", 0, "0"},
        {"{n}", 999, "999"},
        {"{n}", 1000, "1,000"},
        {"{n}", -1234567, "-1,234,567"},
        {"{n}", INT64_MIN, "-9,223,372,036,854,775,808"},
        {"{n:bytes}", 1, "1 byte"},
        {"{n:bytes}", 0, "0 bytes"},
        {"{n:bytes}", 49152, "49,152 bytes"},
        {"{n:entries}", 1, "1 entry"},
        {"{n:entries}", 256, "256 entries"},
        {"{n:hex}", 0x7c00, "0x00007c00"},
        {"{n:hex}", 0xff000000, "0xff000000"},
        {"from {n} to {m}, {n} again", 5, "from 5 to 7, 5 again"},
        {"{missing} and {n", 5, "{missing} and {n"},
        {"no numbers", 5, "no numbers"},
    };
    for (const auto& c : cases) {
        // Only n varies; m stays 7, so a value of 5 gives "from 5 to 7, 5 again".
        const ReasonNumber numbers[] = {{"n", c.value}, {"m", 7}};
        EXPECT_EQ(fillReason(c.wording, numbers, std::size(numbers)), c.expected) << c.wording << " " << c.value;
    }
}

}  // namespace
