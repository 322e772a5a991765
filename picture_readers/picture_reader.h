#pragma once
// The pictures a user hands in (height maps, and normal maps to check), read
// from their bytes for make_data and the web page alike, so that both take
// the same files and refuse the rest in the same words. Which format a file
// is, told by its first bytes; BMP through the program's own decoder (so a
// height map and a normal map follow one set of rules) and binary PGM and
// PPM through pnm_reader.h, both here; PNG and JPEG are left to the caller's
// decoders (make_data's libpng and libjpeg-turbo, the page's browser), which
// keep the size rule and word their stops as below. Pure: no file, no
// output, so it is tested and fuzzed on its own.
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

enum class PictureFormat { png, jpeg, bmp, pnm, unread };

// The format the bytes begin like (binary PGM and PPM are pnm); `unread`
// for anything else.
PictureFormat pictureFormat(const unsigned char* bytes, std::size_t size);

// Decodes a BMP or binary PGM or PPM file whole. On failure answers false
// with `reason` holding what follows "make_data: FILE: " on the user's line:
// "cannot decode it (WHY)", or the size refusal (pictureSizeAllowed); the
// picture is then left empty.
bool decodeOwnFormat(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason);

// Why a file of no format read here is refused, worded as above, naming its
// format where its marks (or, for Targa files, which have none, `name`) tell it.
std::string unreadFormatReason(const unsigned char* bytes, std::size_t size, const std::string& name);

// The readers' shared rules.
//
// Whether the program's loader takes a picture of width x height pixels;
// if not, `reason` says so. Checked from the header alone, so that an
// oversized picture costs nothing to refuse.
bool pictureSizeAllowed(int64_t width, int64_t height, std::string& reason);
// Why a decoder stopped short: its own message, unless the file ran out
// first, before the last of its pixels or after them but before its closing
// mark (`endMark`, e.g. "end chunk, IEND").
std::string stoppedReason(bool ranOut, bool pixelsDone, const std::string& message, const char* endMark);
