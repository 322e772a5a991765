// PNG height maps through libpng: every colour type and depth it reads,
// palettes and low depths expanded, alpha dropped, 8 or 16 bits a channel.
// libpng reports errors by jumping back to a setjmp; everything that must
// survive the jump lives in PngRead, outside the frame that sets it.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "tools/make_data/height_picture.h"

namespace {

struct PngRead {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    bool ranOut = false;      // the file ended before libpng had what it asked for
    bool pixelsDone = false;  // every row was decoded
    std::string message;      // libpng's own reason for an error
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<unsigned char[]> pixels;  // rows as libpng leaves them: 8 or 16 bits, most significant first
    std::unique_ptr<png_bytep[]> rows;
    int width = 0, height = 0, channels = 0, bitDepth = 0;
    std::size_t rowBytes = 0;
    std::jmp_buf jump;
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    PngRead& read = *static_cast<PngRead*>(png_get_error_ptr(png));
    read.message = message != nullptr ? message : "";
    std::longjmp(read.jump, 1);
}

// Warnings are about damage that libpng passes over (a bad ancillary chunk):
// not the user's concern, and never on standard error.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, std::size_t length) {
    PngRead& read = *static_cast<PngRead*>(png_get_io_ptr(png));
    if (length > read.size - read.at) {
        read.ranOut = true;
        png_error(png, "the file ends");
    }
    std::memcpy(out, read.bytes + read.at, length);
    read.at += length;
}

// The jumping part: true once the file is read through its end chunk.
// `reason` is set here only for the size refusal.
bool decode(PngRead& read, std::string& reason) {
    if (setjmp(read.jump) != 0) return false;
    png_set_read_fn(read.png, &read, readBytes);
    // The loader's own limits apply (below); libpng's default of a million
    // pixels a side would only refuse first with another message.
    png_set_user_limits(read.png, 0x7fffffff, 0x7fffffff);
    png_read_info(read.png, read.info);
    if (!pictureSizeAllowed(png_get_image_width(read.png, read.info), png_get_image_height(read.png, read.info),
                            reason))
        return false;
    png_set_expand(read.png);  // palette to RGB, grey below 8 bits to 8, transparency to alpha
    png_set_strip_alpha(read.png);
    png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    read.width = int(png_get_image_width(read.png, read.info));
    read.height = int(png_get_image_height(read.png, read.info));
    read.channels = png_get_channels(read.png, read.info);
    read.bitDepth = png_get_bit_depth(read.png, read.info);
    read.rowBytes = png_get_rowbytes(read.png, read.info);
    if ((read.channels != 1 && read.channels != 3) || (read.bitDepth != 8 && read.bitDepth != 16) ||
        read.rowBytes != std::size_t(read.width) * std::size_t(read.channels) * std::size_t(read.bitDepth / 8))
        png_error(read.png, "an unexpected pixel layout");
    // Left unfilled: pages that a cut-short file never reaches cost nothing.
    read.pixels.reset(new (std::nothrow) unsigned char[read.rowBytes * std::size_t(read.height)]);
    read.rows.reset(new (std::nothrow) png_bytep[std::size_t(read.height)]);
    if (read.pixels == nullptr || read.rows == nullptr) png_error(read.png, "not enough memory");
    for (std::size_t row = 0; row < std::size_t(read.height); ++row)
        read.rows[row] = read.pixels.get() + row * read.rowBytes;
    png_read_image(read.png, read.rows.get());
    read.pixelsDone = true;
    png_read_end(read.png, nullptr);
    return true;
}

}  // namespace

bool decodePng(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason) {
    // The sides stand at fixed places in the first chunk: a size the loader
    // refuses is named as such even where libpng would refuse it first (a
    // side of 0).
    if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
        const auto side = [bytes](std::size_t at) {
            return int64_t(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                           uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]);
        };
        if (!pictureSizeAllowed(side(16), side(20), reason)) return false;
    }
    PngRead read;
    read.bytes = bytes;
    read.size = size;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onError, onWarning);
    if (read.png != nullptr) read.info = png_create_info_struct(read.png);
    if (read.info == nullptr) {
        png_destroy_read_struct(&read.png, nullptr, nullptr);
        reason = "cannot decode it (not enough memory)";
        return false;
    }
    reason.clear();
    const bool whole = decode(read, reason);
    png_destroy_read_struct(&read.png, &read.info, nullptr);
    if (!whole) {
        if (!reason.empty()) return false;  // the size refusal
        reason = stoppedReason(read.ranOut, read.pixelsDone, read.message, "end chunk, IEND");
        return false;
    }
    picture.width = read.width;
    picture.height = read.height;
    picture.channels = read.channels;
    const std::size_t count = std::size_t(read.width) * std::size_t(read.height) * std::size_t(read.channels);
    picture.values.resize(count);
    const unsigned char* p = read.pixels.get();
    if (read.bitDepth == 16) {
        for (std::size_t i = 0; i < count; ++i, p += 2) picture.values[i] = uint16_t(p[0] << 8 | p[1]);
    } else {
        for (std::size_t i = 0; i < count; ++i) picture.values[i] = uint16_t(p[i] * 257);
    }
    return true;
}
