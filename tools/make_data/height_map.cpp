// Normal maps from the user's height maps: OUT checked first, then IN read
// whole and decoded (height_picture.h), the normals computed and written.
#include "tools/make_data/height_map.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "normal_maps/normal_map.h"
#include "tools/make_data/bmp_writer.h"
#include "tools/make_data/height_picture.h"
#include "tools/make_data/output_file.h"
#include "tools/make_data/report.h"

namespace {

// The height, in pixels, of one step of a 16-bit value.
struct HeightField {
    const HeightPicture* picture;
    double unitHeight;
};

double pictureHeightAt(const void* context, int x, int y) {
    const HeightField& field = *static_cast<const HeightField*>(context);
    const HeightPicture& picture = *field.picture;
    const std::size_t row = static_cast<std::size_t>(picture.height - 1 - y);  // y counts upwards
    const uint16_t* p = &picture.values[(row * static_cast<std::size_t>(picture.width) +
                                         static_cast<std::size_t>(x)) * static_cast<std::size_t>(picture.channels)];
    // Luma with the weights of television and JPEG (ITU-R BT.601).
    const double level = picture.channels < 3 ? p[0] : 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    return level * field.unitHeight;
}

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

int convertHeightMap(const std::string& in, const std::string& out, const HeightMapOptions& options) {
    // Before anything is read, so that a refused OUT costs nothing and the
    // input cannot be overwritten by its own normal map.
    OutputPlace place;
    if (!prepareOutput(out, in, place)) return 2;
    HeightPicture picture;
    {
        std::vector<unsigned char> file;  // the encoded picture, released once decoded
        if (!readInput(in, file)) return 2;
        std::string reason;
        if (!decodeHeightPicture(file.data(), file.size(), in, picture, reason)) {
            report(in, reason);
            return 2;
        }
    }
    const HeightField field{&picture, options.depth / 65535};

    HeightSource source;
    source.width = picture.width;
    source.height = picture.height;
    source.wrap = options.wrap;
    source.heightAt = pictureHeightAt;
    source.context = &field;
    double steepestSlope = 0;
    const std::vector<unsigned char> normals = normalMapPixels(source, &steepestSlope);
    std::vector<uint16_t>().swap(picture.values);  // no longer needed while the file is encoded
    if (!writeOutputFile(place, encodeBmp(picture.width, picture.height, normals))) return 2;
    // What the user gets, on standard output as a result (standard error
    // carries the refusals): how steep it came out, and a depth to try when
    // it is too shallow to show.
    std::fputs(reliefReport(steepestSlope, options.depth).c_str(), stdout);
    return 0;
}
