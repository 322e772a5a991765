// Normal maps from the user's height maps: OUT checked first, then IN read
// and decoded (height_picture.h), the normals computed and written.
#include "height_map.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "height_picture.h"
#include "normal_map.h"
#include "output_file.h"
#include "report.h"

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

// The decoded picture, or false after reporting why not. Read as the
// decoders ask, so that a pipe or a device that yields a picture serves as
// well as a file, and what is no picture costs only its first bytes.
bool readInput(const std::string& path, HeightPicture& picture) {
    InputFile input{std::fopen(path.c_str(), "rb"), 0};
    if (input.file == nullptr) {
        cannotRead(path, errno);
        return false;
    }
    std::string reason;
    const PictureRead result = readHeightPicture(readSome, &input, path, picture, reason);
    std::fclose(input.file);
    if (result == PictureRead::cannotRead) cannotRead(path, input.error);
    if (result == PictureRead::refused) report(path, reason);
    return result == PictureRead::decoded;
}

// The normals of the decoded picture, written to the place prepared: the
// exit status (below).
int writeNormalMap(HeightPicture& picture, const OutputPlace& place, const HeightMapOptions& options);

}  // namespace

int convertHeightMap(const std::string& in, const std::string& out, const HeightMapOptions& options) {
    // Before anything is read, so that a refused OUT costs nothing and the
    // input cannot be overwritten by its own normal map.
    OutputPlace place;
    if (!prepareOutput(out, in, place)) return 2;
    HeightPicture picture;
    if (!readInput(in, picture)) return 2;
    // The picture's own memory was had; what the normals and the file need
    // besides may not be.
    try {
        return writeNormalMap(picture, place, options);
    } catch (const std::bad_alloc&) {
        report(in, notEnoughMemory(picture.width, picture.height));
        return 2;
    }
}

namespace {

int writeNormalMap(HeightPicture& picture, const OutputPlace& place, const HeightMapOptions& options) {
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

}  // namespace
