// libFuzzer target: any bytes at all go to make_data's height-map readers
// (PNG, JPEG, BMP, PGM and PPM), which must either hand back a sound picture
// or refuse with a reason, and never print.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/make_data/height_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HeightPicture picture;
    std::string reason;
    if (!decodeHeightPicture(data, size, "", picture, reason)) {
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
