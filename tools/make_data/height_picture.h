#pragma once
// Height maps decoded from the picture files that make_data reads, each
// format by a decoder made to meet hostile files: PNG by libpng, JPEG by
// libjpeg-turbo, BMP and binary PGM and PPM by the readers make_data shares
// with the web page (picture_readers/). Pure: no file, no output, so it is
// tested and fuzzed on its own.
#include <cstddef>
#include <string>

#include "picture_readers/picture_reader.h"

// Decodes a whole file; `name` serves only to name a format that is not read.
// On failure answers false with `reason` holding what follows
// "make_data: FILE: " on the user's line: "cannot decode it (WHY)", or the
// size refusal (pictureSizeAllowed).
bool decodeHeightPicture(const unsigned char* bytes, std::size_t size, const std::string& name,
                         HeightPicture& picture, std::string& reason);

// The two formats read through a library, for decodeHeightPicture; each
// keeps the size rule and words its stops with stoppedReason.
bool decodePng(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason);
bool decodeJpeg(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason);
