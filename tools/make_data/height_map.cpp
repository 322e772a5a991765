// Normal maps from the user's height maps: OUT checked first, then IN read
// and decoded (height_picture.h), the normals computed
// (normal_maps/picture_normals.h) and written as BMP or PNG.
#include "tools/make_data/height_map.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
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

// An open file, and the system's reason when a read of it failed.
struct InputFile {
    std::FILE* file;
    int error;
};

std::int64_t readSome(void* file, unsigned char* into, std::size_t room) {
    InputFile& input = *static_cast<InputFile*>(file);
    const std::size_t got = std::fread(into, 1, room, input.file);
    if (got == 0 && std::ferror(input.file)) {
        input.error = errno;
        return -1;
    }
    return std::int64_t(got);
}

// The normals of the decoded picture, encoded and written to the place
// prepared: the exit status (below).
int writeNormalMap(HeightPicture& picture, const OutputPlace& place, const std::string& out,
                   const HeightMapSettings& settings, int pngBits);

}  // namespace

bool readHeightPicture(const std::string& path, HeightPicture& picture) {
    InputFile input{std::fopen(path.c_str(), "rb"), 0};
    if (input.file == nullptr) {
        cannotRead(path, errno);
        return false;
    }
    std::string reason;
    const PictureRead result = readPicture(readSome, &input, path, picture, reason);
    std::fclose(input.file);
    if (result == PictureRead::cannotRead) cannotRead(path, input.error);
    if (result == PictureRead::refused) report(path, reason);
    return result == PictureRead::decoded;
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
    // The picture's own memory was had; what the normals and the file need
    // besides may not be.
    try {
        return writeNormalMap(picture, place, out, settings, pngBits);
    } catch (const std::bad_alloc&) {
        report(in, notEnoughMemory(picture.width, picture.height));
        return 2;
    }
}

namespace {

int writeNormalMap(HeightPicture& picture, const OutputPlace& place, const std::string& out,
                   const HeightMapSettings& settings, int pngBits) {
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

}  // namespace
