#pragma once
// What the web page reads of a picture file before anything decodes it: the
// sides its header gives, so that a picture too large for the page costs
// nothing to refuse; and for PNG and JPEG, which the browser's decoders read
// without saying how a file fell short, whether the file runs on to its end
// mark, so that the page refuses one cut short in make_data's words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_readers/picture_reader.h"

struct PictureOutline {
    PictureFormat format = PictureFormat::unread;
    bool sidesKnown = false;  // the header is there and gives them
    int64_t width = 0;
    int64_t height = 0;  // as a side: a BMP stored top row first counts as tall as it is
    bool sixteenBits = false;  // a PNG of 16 bits a sample, which the browser hands over at 8
};

PictureOutline pictureOutline(const unsigned char* bytes, std::size_t size);

// For a PNG or JPEG file: whether it may go to the browser's decoder. False,
// with `reason` as make_data words it, for sides the program does not load
// (pictureSizeAllowed) and for a file that ends before its end mark
// (stoppedReason: before its pixels do, or for a PNG whose every pixel chunk
// is whole, before its end chunk, IEND). Other damage is the browser's to
// find.
bool browserMayDecode(const unsigned char* bytes, std::size_t size, std::string& reason);

// The file without the orientation it may state, by which browsers turn a
// picture and past which make_data's decoders read: a JPEG's Exif segments
// (APP1), a PNG's eXIf chunk. Every other byte stays as it is.
std::vector<unsigned char> withoutOrientation(const unsigned char* bytes, std::size_t size);
