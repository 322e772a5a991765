#include "picture_readers/pnm_reader.h"

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips white space and '#' comments (which run to the end of their line).
void skipSpace(const std::vector<unsigned char>& bytes, std::size_t& at) {
    while (at < bytes.size()) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
        } else if (isSpace(bytes[at])) {
            ++at;
        } else {
            return;
        }
    }
}

// A decimal number from 1 to `limit`, after white space; false if there is none.
bool readNumber(const std::vector<unsigned char>& bytes, std::size_t& at, long limit, int& value) {
    skipSpace(bytes, at);
    long number = 0;
    const std::size_t start = at;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
        number = number * 10 + (bytes[at] - '0');
        if (number > limit) return false;
        ++at;
    }
    if (at == start || number < 1) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool readPnmHeader(const std::vector<unsigned char>& bytes, PnmHeader& header, std::string& reason) {
    std::size_t at = 2;
    header.channels = bytes[1] == '5' ? 1 : 3;
    // Sides are checked against the loader's limits by the caller; this bound
    // only keeps the number from overflowing.
    const long sideLimit = 1000000000;
    if (!readNumber(bytes, at, sideLimit, header.width) || !readNumber(bytes, at, sideLimit, header.height)) {
        reason = "its header has no width and height from 1 to 1,000,000,000";
        return false;
    }
    if (!readNumber(bytes, at, 65535, header.maxValue)) {
        reason = "its header has no maximum value from 1 to 65,535";
        return false;
    }
    // Exactly one white-space byte ends the header.
    if (at >= bytes.size() || !isSpace(bytes[at])) {
        reason = "its header does not end in white space";
        return false;
    }
    header.dataOffset = at + 1;
    return true;
}

bool readPnmSamples(const std::vector<unsigned char>& bytes, const PnmHeader& header,
                    std::vector<uint16_t>& samples, std::string& reason) {
    const std::size_t bytesPerSample = header.maxValue > 255 ? 2 : 1;
    const std::size_t count = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) *
                              static_cast<std::size_t>(header.channels);
    const std::size_t needed = count * bytesPerSample;
    const std::size_t present = bytes.size() - header.dataOffset;
    if (present < needed) {
        reason = "the file ends before its pixels do, after " + std::to_string(present) + " of " +
                 std::to_string(needed) + " bytes";
        return false;
    }
    const uint32_t maxValue = static_cast<uint32_t>(header.maxValue);
    samples.resize(count);
    const unsigned char* p = bytes.data() + header.dataOffset;
    for (std::size_t i = 0; i < count; ++i, p += bytesPerSample) {
        const uint32_t value = bytesPerSample == 2 ? uint32_t(p[0]) << 8 | p[1] : p[0];  // most significant first
        if (value > maxValue) {
            reason = "a sample of " + std::to_string(value) + " is above the maximum of " +
                     std::to_string(maxValue);
            return false;
        }
        // Rounded to the nearest 16-bit step: exact for maxima of 255 and 65535.
        samples[i] = static_cast<uint16_t>((value * 65535 + maxValue / 2) / maxValue);
    }
    return true;
}
