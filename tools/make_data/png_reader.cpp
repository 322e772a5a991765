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
    PictureInput* input = nullptr;
    bool ranOut = false;       // the file ended before libpng had what it asked for
    bool pixelsDone = false;   // every row was decoded
    bool outOfMemory = false;  // what the pixels or libpng needed could not be had
    std::string message;       // libpng's own reason for an error
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<unsigned char[]> pixels;  // rows as libpng leaves them: 8 or 16 bits, most significant first
    std::unique_ptr<png_bytep[]> rows;
    int width = 0, height = 0, channels = 0, bitDepth = 0;
    std::size_t rowBytes = 0;
    png_colorp palette = nullptr;  // a palette picture's colours; its pixels stay indices
    int paletteSize = 0;
    std::jmp_buf jump;
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    PngRead& read = *static_cast<PngRead*>(png_get_error_ptr(png));
    read.message = message != nullptr ? message : "";
    // libpng's own allocations fail with "Out of memory" and the like.
    if (read.message.find("memory") != std::string::npos) read.outOfMemory = true;
    std::longjmp(read.jump, 1);
}

// Warnings are about damage that libpng passes over (a bad ancillary chunk):
// not the user's concern, and never on standard error.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, std::size_t length) {
    PngRead& read = *static_cast<PngRead*>(png_get_io_ptr(png));
    if (takeBytes(*read.input, out, length) != length) {
        read.ranOut = true;
        png_error(png, "the file ends");
    }
}

uint32_t bigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The most bytes a PNG of this header chunk can take to hold its picture:
// twice its filtered rows, every row and pass with its filter byte (what
// stored, uncompressed data costs, with room to spare for the chunks it
// is cut into), and room for the colour profiles, text and other chunks
// that editors write beside the pixels. A file that runs on past it is
// refused, so that a small picture's header cannot make the reader take an
// endless stream of chunks.
uint64_t mostBytes(const std::vector<unsigned char>& head, uint64_t width, uint64_t height) {
    const unsigned bitDepth = head[24], colourType = head[25];
    const unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const uint64_t rowBytes = (width * (bitDepth <= 16 ? bitDepth : 16) * channels + 7) / 8;
    const uint64_t filtered = height * (1 + rowBytes) + (head[28] != 0 ? 7 * (height + 1) : 0);
    return head.size() + 2 * filtered + (uint64_t(16) << 20);
}

// The jumping part: true once the file is read through its end chunk.
// `reason` is set here only for refusals of our own.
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
    // A palette picture's indices are kept, one byte each, and looked up
    // below, so that one past the end of the palette is refused: libpng would
    // expand it to black without a word.
    if (png_get_color_type(read.png, read.info) == PNG_COLOR_TYPE_PALETTE) {
        if (png_get_PLTE(read.png, read.info, &read.palette, &read.paletteSize) != PNG_INFO_PLTE)
            png_error(read.png, "a palette picture without a palette");
        png_set_packing(read.png);
    } else {
        png_set_expand(read.png);  // grey below 8 bits to 8, transparency to alpha
        png_set_strip_alpha(read.png);
    }
    png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    read.width = int(png_get_image_width(read.png, read.info));
    read.height = int(png_get_image_height(read.png, read.info));
    read.channels = png_get_channels(read.png, read.info);
    read.bitDepth = png_get_bit_depth(read.png, read.info);
    read.rowBytes = png_get_rowbytes(read.png, read.info);
    if ((read.channels != 1 && read.channels != 3) || (read.bitDepth != 8 && read.bitDepth != 16) ||
        (read.palette != nullptr && (read.channels != 1 || read.bitDepth != 8)) ||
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

// The values of the decoded rows: 16-bit samples as they stand, 8-bit ones
// widened, a palette picture's indices looked up. False with the reason when
// an index lies past the end of the palette, or memory for the values
// cannot be had.
bool convertPixels(const PngRead& read, HeightPicture& picture, std::string& reason) {
    picture.width = read.width;
    picture.height = read.height;
    picture.channels = read.palette != nullptr ? 3 : read.channels;
    const std::size_t width = std::size_t(read.width), count = width * std::size_t(read.height);
    try {
        picture.values.resize(count * std::size_t(picture.channels));
    } catch (const std::bad_alloc&) {
        reason = notEnoughMemory(read.width, read.height);
        return false;
    }
    const unsigned char* p = read.pixels.get();
    if (read.bitDepth == 16) {
        for (std::size_t i = 0; i < count * std::size_t(read.channels); ++i, p += 2)
            picture.values[i] = uint16_t(p[0] << 8 | p[1]);
    } else if (read.palette == nullptr) {
        for (std::size_t i = 0; i < count * std::size_t(read.channels); ++i) picture.values[i] = uint16_t(p[i] * 257);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            if (p[i] >= read.paletteSize) {
                reason = "cannot decode it (the pixel at row " + std::to_string(i / width) + ", column " +
                         std::to_string(i % width) + " names colour " + std::to_string(p[i]) +
                         ", past the end of the " + std::to_string(read.paletteSize) + "-colour palette)";
                return false;
            }
            const png_color& colour = read.palette[p[i]];
            picture.values[3 * i] = uint16_t(colour.red * 257);
            picture.values[3 * i + 1] = uint16_t(colour.green * 257);
            picture.values[3 * i + 2] = uint16_t(colour.blue * 257);
        }
    }
    return true;
}

}  // namespace

bool decodePng(PictureInput& input, HeightPicture& picture, std::string& reason) {
    // The header chunk stands at a fixed place: a size the loader refuses is
    // named as such even where libpng would refuse it first (a side of 0),
    // and the header bounds the bytes read.
    const std::vector<unsigned char>& head = input.head;
    if (head.size() >= 24 && std::memcmp(head.data() + 12, "IHDR", 4) == 0) {
        input.width = bigEndian(head, 16);
        input.height = bigEndian(head, 20);
        if (!pictureSizeAllowed(input.width, input.height, reason)) return false;
    }
    if (input.width > 0 && head.size() >= 29) {
        input.limit = mostBytes(head, uint64_t(input.width), uint64_t(input.height));
        input.pastLimit = "more than the " + bytesText(input.limit) + " that a " + std::to_string(input.width) +
                          " x " + std::to_string(input.height) + " PNG can take";
    }
    PngRead read;
    read.input = &input;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onError, onWarning);
    if (read.png != nullptr) read.info = png_create_info_struct(read.png);
    if (read.info == nullptr) {
        png_destroy_read_struct(&read.png, nullptr, nullptr);
        reason = notEnoughMemory(input.width, input.height);
        return false;
    }
    reason.clear();
    bool decoded = decode(read, reason);
    if (decoded) {
        decoded = convertPixels(read, picture, reason);
    } else if (reason.empty()) {  // not the size refusal
        reason = read.outOfMemory && !input.overLimit
                     ? notEnoughMemory(input.width, input.height)
                     : stoppedReason(input, read.ranOut, read.pixelsDone, read.message, "end chunk, IEND");
    }
    png_destroy_read_struct(&read.png, &read.info, nullptr);  // the palette with it, once looked up
    return decoded;
}
