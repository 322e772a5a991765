#pragma once
// Height maps decoded from the picture files that make_data reads, each
// format by a decoder made to meet hostile files: PNG by libpng, JPEG by
// libjpeg-turbo, BMP by the program's own decoder (so a height map and a
// normal map follow one set of rules), binary PGM and PPM by pnm_reader.cpp.
// Pure: no file, no output, so it is tested and fuzzed on its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: top row first, `channels` 16-bit values a pixel (8-bit
// values v arrive as v * 257, so 16-bit height maps keep their precision).
struct HeightPicture {
    std::vector<uint16_t> values;
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey, 3 RGB; any alpha is dropped
};

// Decodes a whole file; `name` serves only to name a format that is not read.
// On failure answers false with `reason` holding what
// follows "make_data: FILE: " on the user's line: "cannot decode it (WHY)",
// or the size refusal (pictureSizeRefusal).
bool decodeHeightPicture(const unsigned char* bytes, std::size_t size, const std::string& name,
                         HeightPicture& picture, std::string& reason);

// The readers' shared rules, for the format readers below.
//
// Whether the program's loader takes a picture of width x height pixels;
// if not, `reason` says so. Checked from the header alone, so that an
// oversized picture costs nothing to refuse.
bool pictureSizeAllowed(int64_t width, int64_t height, std::string& reason);
// Why a library's decoder stopped short: its own message, unless the file
// ran out first, before the last of its pixels or after them but before its
// closing mark (`endMark`, e.g. "end chunk, IEND").
std::string stoppedReason(bool ranOut, bool pixelsDone, const std::string& message, const char* endMark);

bool decodePng(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason);
bool decodeJpeg(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason);
