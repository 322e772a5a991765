// Pictures are decoded at 16 bits a channel, so that 16-bit height maps keep
// their precision (8-bit values v arrive as v * 257): binary PGM and PPM by
// pnm_reader.cpp, everything else by stb_image (PNG, BMP, TGA, JPEG, GIF, PSD,
// HDR...).
#include "height_map.h"

#include <stb_image.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "normal_map.h"
#include "output_file.h"
#include "platform/bmp_decoder.h"
#include "pnm_reader.h"
#include "report.h"
#include "stb_image_fill.h"

namespace {

// The program's loader refuses larger pictures, so none is written.
const uint64_t maxPixels = bmpMaxOutputBytes / 3;
static_assert(bmpMaxSide == 16384 && maxPixels == 89478485, "the refusal below names these limits");

// A decoded picture: top row first, `channels` 16-bit values a pixel.
struct HeightPicture {
    std::vector<uint16_t> values;
    int width = 0;
    int height = 0;
    int channels = 0;       // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; alpha is ignored
    double unitHeight = 0;  // the height, in pixels, of one step of a 16-bit value
};

double pictureHeightAt(const void* context, int x, int y) {
    const HeightPicture& picture = *static_cast<const HeightPicture*>(context);
    const std::size_t row = static_cast<std::size_t>(picture.height - 1 - y);  // y counts upwards
    const uint16_t* p = &picture.values[(row * static_cast<std::size_t>(picture.width) +
                                         static_cast<std::size_t>(x)) * static_cast<std::size_t>(picture.channels)];
    // Luma with the weights of television and JPEG (ITU-R BT.601).
    const double level = picture.channels < 3 ? p[0] : 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    return level * picture.unitHeight;
}

void cannotRead(const std::string& path, int error) {
    report(path, std::string("cannot read it (") + std::strerror(error) + ")");
}

void cannotDecode(const std::string& path, const std::string& reason) {
    report(path, "cannot decode it (" + reason + ")");
}

// The whole file, or false after reporting why not. Read in one piece, so a
// pipe or a device that yields a picture serves as well as a file.
bool readInput(const std::string& path, std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        cannotRead(path, errno);
        return false;
    }
    unsigned char chunk[1 << 16];
    std::size_t got = 0;
    while (bytes.size() <= INT_MAX && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const int error = errno;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        cannotRead(path, error);
        return false;
    }
    if (bytes.empty()) {
        report(path, "the file is empty");
        return false;
    }
    if (bytes.size() > INT_MAX) {  // what stb_image takes in one call
        report(path, "cannot read it (over 2 GiB)");
        return false;
    }
    return true;
}

// Checked from the header alone, so that an oversized picture costs nothing
// to refuse.
bool loadableSize(const std::string& path, int width, int height) {
    if (width <= bmpMaxSide && height <= bmpMaxSide &&
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= maxPixels)
        return true;
    report(path, std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is more than the program loads (16,384 a side, 89,478,485 pixels in all)");
    return false;
}

bool decodePnm(const std::string& path, const std::vector<unsigned char>& file, HeightPicture& picture) {
    PnmHeader header;
    std::string reason;
    if (!readPnmHeader(file, header, reason)) {
        cannotDecode(path, reason);
        return false;
    }
    if (!loadableSize(path, header.width, header.height)) return false;
    if (!readPnmSamples(file, header, picture.values, reason)) {
        cannotDecode(path, reason);
        return false;
    }
    picture.width = header.width;
    picture.height = header.height;
    picture.channels = header.channels;
    return true;
}

void stbCannotDecode(const std::string& path) {
    const char* reason = stbi_failure_reason();
    cannotDecode(path, reason != nullptr && *reason != '\0' ? reason : "not a picture it reads");
}

bool decodeWithStb(const std::string& path, const std::vector<unsigned char>& file, HeightPicture& picture) {
    const int length = static_cast<int>(file.size());
    int& width = picture.width;
    int& height = picture.height;
    int& channels = picture.channels;
    if (stbi_info_from_memory(file.data(), length, &width, &height, &channels) == 0) {
        stbCannotDecode(path);
        return false;
    }
    if (!loadableSize(path, width, height)) return false;
    // Decoded twice with different fills (stb_image_fill.h): values that
    // differ are pixels the file does not hold.
    setStbImageFill(0x00);
    stbi_us* values = stbi_load_16_from_memory(file.data(), length, &width, &height, &channels, 0);
    setStbImageFill(0xff);
    stbi_us* again = values == nullptr ? nullptr
                                       : stbi_load_16_from_memory(file.data(), length, &width, &height, &channels, 0);
    if (again == nullptr) {
        stbCannotDecode(path);
        stbi_image_free(values);
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(channels);
    const bool whole = std::memcmp(values, again, count * sizeof *values) == 0;
    stbi_image_free(again);
    if (whole) picture.values.assign(values, values + count);
    stbi_image_free(values);
    if (!whole) cannotDecode(path, "the file ends before its pixels do");
    return whole;
}

}  // namespace

int convertHeightMap(const std::string& in, const std::string& out, const HeightMapOptions& options) {
    HeightPicture picture;
    {
        std::vector<unsigned char> file;  // the encoded picture, released once decoded
        if (!readInput(in, file)) return 2;
        if (!(looksLikePnm(file) ? decodePnm(in, file, picture) : decodeWithStb(in, file, picture))) return 2;
    }
    picture.unitHeight = options.depth / 65535;

    HeightSource source;
    source.width = picture.width;
    source.height = picture.height;
    source.wrap = options.wrap;
    source.heightAt = pictureHeightAt;
    source.context = &picture;
    double steepestSlope = 0;
    const std::vector<unsigned char> normals = normalMapPixels(source, &steepestSlope);
    std::vector<uint16_t>().swap(picture.values);  // no longer needed while the file is encoded
    if (!writeOutputFile(out, encodeBmp(picture.width, picture.height, normals))) return 2;
    // What the user gets, on standard output as a result (standard error
    // carries the refusals): how steep it came out, and a depth to try when
    // it is too shallow to show.
    std::fputs(reliefReport(steepestSlope, options.depth).c_str(), stdout);
    return 0;
}
