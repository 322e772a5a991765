/*
 * Expands a wording in one left-to-right pass, copying plain characters and replacing each braced
 * field with a formatted number. fillReason splits the field at its colon, findNumber looks up the
 * name, and the style selects hexText or withCommas. Inserted text is not scanned again, and no
 * state outlives a call.
 */
#include "bmp/reason_text.h"

#include <cstring>

namespace {

std::string withCommas(int64_t n) {
    // Through the unsigned magnitude, so that the most negative value has one too.
    const uint64_t magnitude = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    std::string digits = std::to_string(magnitude);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567,
    // then 1,234,567.
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return n < 0 ? "-" + digits : digits;
}

std::string hexText(int64_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "0x";
    // Writes only the low 32 bits, highest four first, so 31 gives 0x0000001f.
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(uint64_t(n) >> shift) & 15u];
    return text;
}

// "bytes" gives "byte", "entries" "entry".
std::string singular(const std::string& unit) {
    const std::size_t n = unit.size();
    if (n > 3 && unit.compare(n - 3, 3, "ies") == 0) return unit.substr(0, n - 3) + "y";
    return unit.substr(0, n - 1);
}

const ReasonNumber* findNumber(const std::string& name, const ReasonNumber* numbers, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (name == numbers[i].name) return &numbers[i];
    return nullptr;
}

}  // namespace

std::string fillReason(const char* wording, const ReasonNumber* numbers, std::size_t count) {
    std::string text;
    for (const char* at = wording; *at != '\0';) {
        // An opening brace with no closing one after it leaves this null and is copied as plain
        // text.
        const char* close = *at == '{' ? std::strchr(at, '}') : nullptr;
        if (close == nullptr) {
            text += *at++;
            continue;
        }
        const std::string field(at + 1, close);
        const std::size_t colon = field.find(':');
        const std::string style = colon == std::string::npos ? "" : field.substr(colon + 1);
        // Without a colon, the npos length makes the whole field the name.
        const ReasonNumber* number = findNumber(field.substr(0, colon), numbers, count);
        if (number == nullptr) {
            text.append(at, close + 1);
        } else if (style == "hex") {
            text += hexText(number->value);
        } else {
            text += withCommas(number->value);
            if (!style.empty()) text += " " + (number->value == 1 ? singular(style) : style);
        }
        at = close + 1;
    }
    return text;
}
