// Normal maps from the user's height maps: OUT checked first, then IN read
// whole and decoded (height_picture.h), the normals computed
// (normal_maps/picture_normals.h) and written as BMP or PNG.
#include "tools/make_data/height_map.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "normal_maps/picture_normals.h"
#include "normal_maps/relief_report.h"
#include "tools/make_data/height_picture.h"
#include "tools/make_data/output_file.h"
#include "tools/make_data/png_writer.h"
#include "tools/make_data/report.h"

namespace {

void cannotRead(const std::string& path, int error) {
    report(path, std::string("cannot read it (") + std::strerror(error) + ")");
}

// No picture the program loads needs a larger file.
const std::size_t maxFileBytes = std::size_t(1) << 31;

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
    while (bytes.size() <= maxFileBytes && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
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
    if (bytes.size() > maxFileBytes) {
        report(path, "cannot read it (over 2 GiB)");
        return false;
    }
    return true;
}

}  // namespace

bool readHeightPicture(const std::string& path, HeightPicture& picture) {
    std::vector<unsigned char> file;  // the encoded picture, released once decoded
    if (!readInput(path, file)) return false;
    std::string reason;
    if (!decodeHeightPicture(file.data(), file.size(), path, picture, reason)) {
        report(path, reason);
        return false;
    }
    return true;
}

PictureSamples samplesOf(const HeightPicture& picture) {
    return PictureSamples{picture.values.data(), picture.width, picture.height, picture.channels};
}

int convertHeightMap(const std::string& in, const std::string& out, const HeightMapSettings& settings,
                     int pngBits) {
    // Before anything is read, so that a refused OUT costs nothing and the
    // input cannot be overwritten by its own normal map.
    OutputPlace place;
    if (!prepareOutput(out, in, place)) return 2;
    HeightPicture picture;
    if (!readHeightPicture(in, picture)) return 2;
    const PictureSamples samples = samplesOf(picture);
    double steepestSlope = 0;
    std::vector<unsigned char> file;
    std::string reason;
    bool encoded = true;
    if (pngBits == 16) {
        const std::vector<uint16_t> normals = pictureNormalMap16(samples, settings, &steepestSlope);
        std::vector<uint16_t>().swap(picture.values);  // no longer needed while the file is encoded
        encoded = encodePng16(picture.width, picture.height, normals, file, reason);
    } else {
        const std::vector<unsigned char> normals = pictureNormalMap(samples, settings, &steepestSlope);
        std::vector<uint16_t>().swap(picture.values);
        if (pngBits == 8)
            encoded = encodePng8(picture.width, picture.height, normals, file, reason);
        else
            file = encodeBmp(picture.width, picture.height, normals);
    }
    if (!encoded) {
        report(out, "cannot write it (" + reason + ")");
        return 2;
    }
    if (!writeOutputFile(place, file)) return 2;
    // What the user gets, on standard output as a result (standard error
    // carries the refusals): how steep it came out, and a depth to try when
    // it is too shallow to show.
    std::fputs(reliefReport(steepestSlope, settings.depth).c_str(), stdout);
    return 0;
}
