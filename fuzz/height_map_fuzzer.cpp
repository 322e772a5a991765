// libFuzzer target: any bytes at all go to make_data's height-map readers
// (PNG, JPEG, BMP, PGM and PPM), which must either hand back a sound picture
// or refuse with a reason, and never print. The bytes are read twice: held
// whole, and as a file read through the bounded path in pieces of every
// size (the first byte picks them), as a pipe hands them over; both must
// come to the same answer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/make_data/height_picture.h"

namespace {

struct Pieces {
    const uint8_t* data;
    size_t size;
    size_t at;
    uint32_t seed;
};

std::int64_t readPieces(void* file, unsigned char* into, std::size_t room) {
    Pieces& p = *static_cast<Pieces*>(file);
    p.seed = p.seed * 1103515245u + 12345u;
    size_t count = 1 + (p.seed >> 16) % 5000;
    if (count > room) count = room;
    if (count > p.size - p.at) count = p.size - p.at;
    for (size_t i = 0; i < count; ++i) into[i] = p.data[p.at + i];
    p.at += count;
    return std::int64_t(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HeightPicture picture;
    std::string reason;
    const bool decoded = decodeHeightPicture(data, size, "", picture, reason);

    Pieces pieces{data, size, 0, size > 0 ? data[0] : 0u};
    HeightPicture read;
    std::string readReason;
    const PictureRead result = readHeightPicture(readPieces, &pieces, "", read, readReason);
    if (result == PictureRead::cannotRead || (result == PictureRead::decoded) != decoded || readReason != reason ||
        read.values != picture.values || read.width != picture.width || read.height != picture.height)
        std::abort();

    if (!decoded) {
        if (reason.empty() || !picture.values.empty()) std::abort();
        return 0;
    }
    if (picture.width < 1 || picture.height < 1 || picture.width > 16384 || picture.height > 16384 ||
        (picture.channels != 1 && picture.channels != 3) ||
        picture.values.size() != size_t(picture.width) * size_t(picture.height) * size_t(picture.channels))
        std::abort();
    volatile uint16_t sink = picture.values.front() ^ picture.values.back();
    (void)sink;
    return 0;
}
