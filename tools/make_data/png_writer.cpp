// libpng reports errors by jumping back to a setjmp; everything that must
// survive the jump lives in PngWrite, outside the frame that sets it.
#include "tools/make_data/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <new>

namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char>* file = nullptr;
    std::vector<unsigned char> row;  // one row as the file stores it
    std::string message;              // libpng's own reason for an error
    std::jmp_buf jump;
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    PngWrite& write = *static_cast<PngWrite*>(png_get_error_ptr(png));
    write.message = message != nullptr ? message : "";
    std::longjmp(write.jump, 1);
}

void onWarning(png_structp, png_const_charp) {}

void writeBytes(png_structp png, png_bytep bytes, std::size_t length) {
    PngWrite& write = *static_cast<PngWrite*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        write.file->insert(write.file->end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        grown = false;  // no exception may cross libpng's frames
    }
    if (!grown) png_error(png, "not enough memory");
}

void flush(png_structp) {}

// The jumping part: the rows from the top, each value in bits / 8 bytes, most
// significant first.
template <class Sample>
bool encode(PngWrite& write, int width, int height, int bits, const std::vector<Sample>& rgb) {
    if (setjmp(write.jump) != 0) return false;
    png_set_write_fn(write.png, &write, writeBytes, flush);
    png_set_IHDR(write.png, write.info, png_uint_32(width), png_uint_32(height), bits, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // At 16 bits the row filters cost more than they save: unfiltered rows
    // took half the time (2048 x 2048 normals of smooth noise: 0.7 s against
    // 1.3 s) and came out 15% larger at worst, smaller for noise. At 8 bits
    // libpng's own choice of filter per row is as fast and smaller.
    if (bits == 16) png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(write.png, write.info);
    const std::size_t rowValues = std::size_t(width) * 3;
    const std::size_t bytes = std::size_t(bits / 8);
    write.row.resize(rowValues * bytes);
    for (std::size_t row = std::size_t(height); row-- > 0;) {
        const Sample* from = &rgb[row * rowValues];
        unsigned char* to = write.row.data();
        for (std::size_t i = 0; i < rowValues; ++i) {
            if (bytes == 2) *to++ = static_cast<unsigned char>(from[i] >> 8);
            *to++ = static_cast<unsigned char>(from[i] & 0xff);
        }
        png_write_row(write.png, write.row.data());
    }
    png_write_end(write.png, write.info);
    return true;
}

template <class Sample>
bool encodeFile(int width, int height, int bits, const std::vector<Sample>& rgb, std::vector<unsigned char>& file,
                std::string& reason) {
    file.clear();
    PngWrite write;
    write.file = &file;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, onError, onWarning);
    if (write.png != nullptr) write.info = png_create_info_struct(write.png);
    if (write.info == nullptr) {
        png_destroy_write_struct(&write.png, nullptr);
        reason = "not enough memory";
        return false;
    }
    const bool whole = encode(write, width, height, bits, rgb);
    png_destroy_write_struct(&write.png, &write.info);
    if (!whole) {
        file.clear();
        reason = write.message;
    }
    return whole;
}

}  // namespace

bool encodePng8(int width, int height, const std::vector<unsigned char>& rgb, std::vector<unsigned char>& file,
                std::string& reason) {
    return encodeFile(width, height, 8, rgb, file, reason);
}

bool encodePng16(int width, int height, const std::vector<uint16_t>& rgb, std::vector<unsigned char>& file,
                 std::string& reason) {
    return encodeFile(width, height, 16, rgb, file, reason);
}
