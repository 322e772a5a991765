// libFuzzer target: any bytes at all go to make_data's height-map readers
// (PNG, JPEG, BMP, PGM and PPM), which must either hand back a sound picture
// or refuse with a reason, and never print. The bytes are read twice: held
// whole, and as a file read through the bounded path in pieces of every
// size (the first byte picks them), as a pipe hands them over; both must
// come to the same answer. A small sound picture then goes through the
// generator, under settings taken from its bytes, and the convention
// check, whose results must hold together whatever the picture.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "normal_maps/convention_check.h"
#include "normal_maps/picture_normals.h"
#include "tools/make_data/height_picture.h"

namespace {

// The input as a file that hands it over in pieces of 1 to 5,000 bytes.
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

// Large pictures are the readers' concern; the generator's are its edges.
const size_t mostPixels = 1 << 14;
const size_t mostPiecesPixels = 1 << 20;

void generateAndCheck(const HeightPicture& picture, const uint8_t* data) {
    const PictureSamples samples{picture.values.data(), picture.width, picture.height, picture.channels};
    HeightMapSettings settings;
    settings.filter = static_cast<SlopeFilter>(data[0] % 3);
    settings.wrap = (data[1] & 1) != 0;
    settings.greenDown = (data[1] & 2) != 0;
    settings.invert = (data[1] & 4) != 0;
    settings.depth = (data[1] & 8) != 0 ? maxDepth : 4;
    double steepest = -1;
    const std::vector<unsigned char> normals = pictureNormalMap(samples, settings, &steepest);
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    if (normals.size() != pixels * 3 || !(steepest >= 0)) std::abort();
    // Every normal faces out of the face: blue is 1 / length, biased.
    for (size_t i = 2; i < normals.size(); i += 3)
        if (normals[i] < 128) std::abort();

    if (picture.channels < 3) return;
    const NormalMapCheck check = checkNormalMap(samples);
    const double shares = check.curlGreenUp + check.curlGreenDown;
    if (check.texels != pixels || check.offUnitLength > pixels || check.blueBelowMiddle > pixels ||
        check.telling > pixels || !(check.curlGreenUp >= 0 && check.curlGreenDown >= 0) ||
        (check.telling > 0 ? std::abs(shares - 1) > 1e-9 : shares != 0) ||
        (check.telling == 0 && check.reading != GreenReading::cantTell))
        std::abort();
    if (normalMapCheckReport(check).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HeightPicture picture;
    std::string reason;
    const bool decoded = decodeHeightPicture(data, size, "", picture, reason);

    // A large picture (a few bytes of run-length data make one) is read the
    // same way again: once is enough for its seconds under the sanitizers.
    if (!decoded || size_t(picture.width) * size_t(picture.height) <= mostPiecesPixels) {
        Pieces pieces{data, size, 0, size > 0 ? data[0] : 0u};
        HeightPicture read;
        std::string readReason;
        const PictureRead result = readPicture(readPieces, &pieces, "", read, readReason);
        if (result == PictureRead::cannotRead || (result == PictureRead::decoded) != decoded ||
            readReason != reason || read.values != picture.values || read.width != picture.width ||
            read.height != picture.height)
            std::abort();
    }

    if (!decoded) {
        if (reason.empty() || !picture.values.empty()) std::abort();
        return 0;
    }
    if (picture.width < 1 || picture.height < 1 || picture.width > 16384 || picture.height > 16384 ||
        (picture.channels != 1 && picture.channels != 3) ||
        picture.values.size() != size_t(picture.width) * size_t(picture.height) * size_t(picture.channels))
        std::abort();
    // A sound picture has at least one byte of header: size >= 2.
    if (size_t(picture.width) * size_t(picture.height) <= mostPixels && size >= 2) generateAndCheck(picture, data);
    return 0;
}
