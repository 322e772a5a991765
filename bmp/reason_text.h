#pragma once
// Fills the wording of a reason with the numbers that a failed check
// compared. Each {name} in it becomes the number of that name with its
// thousands set apart by commas ("49,152"); {name:hex} writes 0x and eight
// hex digits; any other word after the colon is a unit, written after the
// number and in the singular after a 1 ({size:bytes}: "1 byte", "49,152
// bytes"; {colours:entries}: "1 entry"). A name that is not among the
// numbers is left as it stands, braces and all.
#include <cstddef>
#include <cstdint>
#include <string>

struct ReasonNumber {
    const char* name;
    int64_t value;
};

std::string fillReason(const char* wording, const ReasonNumber* numbers, std::size_t count);
