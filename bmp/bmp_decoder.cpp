#include "bmp/bmp_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "bmp/reason_text.h"

// Every field is checked before it is used, every size is computed in 64 bits
// and compared with what the buffer holds, and nothing is allocated until the
// headers are known to be sound and the pixel bytes are known to be present.
// A check that fails records the numbers it compared in the BmpFailure, so
// that the reason tells them without working anything out again.

namespace {

constexpr uint64_t fileHeaderSize = 14;
constexpr uint32_t infoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t coreHeaderSize = 12;  // BITMAPCOREHEADER (OS/2 1.x)
constexpr uint64_t maskBytes = 12;       // three bit-field masks after an info header

enum : uint32_t { compressionRgb = 0, compressionRle8 = 1, compressionRle4 = 2, compressionBitFields = 3 };

// The record's pixel block is allocated with a size_t, which is 32 bits wide
// on some targets: every size within the limit fits.
static_assert(bmpMaxOutputBytes <= SIZE_MAX, "the largest pixel block must fit a size_t");

struct BmpHeader {
    uint64_t fileSize;      // as the file header states it
    uint64_t dataOffset;
    uint32_t headerSize;
    int64_t width;
    int64_t height;         // always positive once parsed
    bool topDown;
    uint32_t planes;
    uint32_t bitCount;
    uint32_t compression;
    uint64_t imageSize;     // 0 when the file leaves it out
    int32_t density[2];
    uint64_t colourCount;   // entries in the colour table
    bool allColours;        // the header's count was 0: one entry for every index
    uint64_t tableOffset;
    uint64_t tableEntrySize;
    uint32_t masks[3];      // red, green, blue; for 16 and 32 bits only
};

// One bit-field channel: the bits that make its top 8 (or fewer), and a table
// that widens them to 8 bits.
struct Channel {
    uint32_t mask;
    unsigned shift;
    unsigned char widen[256];
};

struct Rgb {
    unsigned char r, g, b;
};

struct Palette {
    Rgb colours[256];
    uint64_t count;
};

uint32_t readU16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t readI32(const unsigned char* p) {
    const uint32_t u = readU32(p);
    return u > 0x7fffffffu ? int32_t(int64_t(u) - 0x100000000ll) : int32_t(u);
}

bool isPaletted(uint32_t bitCount) { return bitCount <= 8; }

// Records the bytes that a part of the file needs and where it starts.
BmpError shortOf(BmpFailure& f, BmpError error, uint64_t needed, uint64_t offset) {
    f.needed = int64_t(needed);
    f.offset = int64_t(offset);
    return error;
}

// Reads the file header and either info header; checks only what is needed
// to read them at all.
BmpError parseHeaders(const unsigned char* bytes, uint64_t size, BmpHeader& h, BmpFailure& f) {
    if (size < 2) return shortOf(f, BmpError::truncatedHeader, 2, 0);
    if (bytes[0] != 'B' || bytes[1] != 'M') return BmpError::badMagic;
    if (size < fileHeaderSize + 4) return shortOf(f, BmpError::truncatedHeader, fileHeaderSize + 4, 0);
    h.fileSize = readU32(bytes + 2);
    h.dataOffset = readU32(bytes + 10);
    h.headerSize = readU32(bytes + 14);
    if (h.headerSize != infoHeaderSize && h.headerSize != coreHeaderSize) return BmpError::unknownHeaderSize;
    if (size < fileHeaderSize + h.headerSize)
        return shortOf(f, BmpError::truncatedHeader, fileHeaderSize + h.headerSize, 0);
    const unsigned char* info = bytes + fileHeaderSize;
    h.tableOffset = fileHeaderSize + h.headerSize;

    if (h.headerSize == coreHeaderSize) {
        h.width = readU16(info + 4);
        h.height = readU16(info + 6);
        h.planes = readU16(info + 8);
        h.bitCount = readU16(info + 10);
        h.compression = compressionRgb;
        h.tableEntrySize = 3;
        // The core header has no colour count: the table is what lies between
        // the header and the pixels, at most one entry per index.
        if (isPaletted(h.bitCount) && h.bitCount > 0 && h.dataOffset >= h.tableOffset) {
            const uint64_t fits = (h.dataOffset - h.tableOffset) / h.tableEntrySize;
            const uint64_t most = uint64_t(1) << h.bitCount;
            h.colourCount = fits < most ? fits : most;
        }
        return BmpError::none;
    }

    const int32_t height = readI32(info + 8);
    h.width = readI32(info + 4);
    h.topDown = height < 0;
    h.height = h.topDown ? -int64_t(height) : int64_t(height);
    h.planes = readU16(info + 12);
    h.bitCount = readU16(info + 14);
    h.compression = readU32(info + 16);
    h.imageSize = readU32(info + 20);
    h.density[0] = readI32(info + 24);
    h.density[1] = readI32(info + 28);
    h.colourCount = readU32(info + 32);
    h.tableEntrySize = 4;
    if (h.compression == compressionBitFields) {
        if (size < h.tableOffset + maskBytes)
            return shortOf(f, BmpError::truncatedHeader, h.tableOffset + maskBytes, 0);
        for (int i = 0; i < 3; ++i) h.masks[i] = readU32(bytes + h.tableOffset + 4 * i);
        h.tableOffset += maskBytes;
    }
    h.allColours = isPaletted(h.bitCount) && h.colourCount == 0;
    if (h.allColours) h.colourCount = uint64_t(1) << h.bitCount;
    return BmpError::none;
}

BmpError checkFormat(const BmpHeader& h) {
    if (h.planes != 1) return BmpError::badPlanes;
    switch (h.bitCount) {
        case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
        default: return BmpError::badBitCount;
    }
    switch (h.compression) {
        case compressionRgb: break;
        case compressionRle8: if (h.bitCount != 8) return BmpError::badCompression; break;
        case compressionRle4: if (h.bitCount != 4) return BmpError::badCompression; break;
        case compressionBitFields:
            if (h.bitCount != 16 && h.bitCount != 32) return BmpError::badCompression;
            break;
        default: return BmpError::badCompression;
    }
    return BmpError::none;
}

bool isRle(const BmpHeader& h) {
    return h.compression == compressionRle8 || h.compression == compressionRle4;
}

BmpError checkDimensions(const BmpHeader& h, BmpFailure& f) {
    if (h.width <= 0 || h.height == 0) return BmpError::badDimensions;
    if (h.topDown && isRle(h)) return BmpError::topDownRle;
    if (h.width > bmpMaxSide || h.height > bmpMaxSide) return BmpError::tooLarge;
    if (uint64_t(h.width) * uint64_t(h.height) * 3 > bmpMaxOutputBytes) return BmpError::tooLarge;
    for (int32_t d : h.density) {
        if (d < 0 || d > bmpMaxDensity) {
            f.density = d;
            return BmpError::badDensity;
        }
    }
    return BmpError::none;
}

// Where the colour table, the pixels and the file's own size claims lie.
BmpError checkLayout(const BmpHeader& h, uint64_t size, BmpFailure& f) {
    if (h.fileSize > size) return BmpError::badFileSize;
    if (isPaletted(h.bitCount) && h.colourCount == 0) return BmpError::noRoomForColourTable;
    if (h.bitCount < 32 && h.colourCount > (uint64_t(1) << h.bitCount)) {
        f.mostColours = int64_t(1) << h.bitCount;
        return BmpError::badColourCount;
    }
    // colourCount is at most 2^32 and an entry at most 4 bytes: no overflow.
    const uint64_t tableBytes = h.colourCount * h.tableEntrySize;
    const uint64_t tableEnd = h.tableOffset + tableBytes;
    if (tableEnd > size) {
        const BmpError error = h.allColours ? BmpError::fullPaletteOutsideFile : BmpError::paletteOutsideFile;
        return shortOf(f, error, tableBytes, h.tableOffset);
    }
    if (h.dataOffset < tableEnd) {
        f.end = int64_t(tableEnd);
        return shortOf(f, BmpError::dataInsideHeaders, 0, h.dataOffset);
    }
    if (h.dataOffset > size) return shortOf(f, BmpError::dataPastEnd, 0, h.dataOffset);
    if (h.imageSize > size - h.dataOffset) return shortOf(f, BmpError::badImageSize, h.imageSize, h.dataOffset);
    return BmpError::none;
}

// Builds a channel from a mask, or refuses a mask that is empty, has holes,
// or reaches past the pixel's bits.
bool makeChannel(uint32_t mask, uint32_t bitCount, Channel& c) {
    if (mask == 0) return false;
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    unsigned low = 0;
    while (((mask >> low) & 1u) == 0) ++low;
    const uint64_t run = uint64_t(mask) >> low;
    if ((run & (run + 1)) != 0) return false;  // not one block of ones
    unsigned width = 0;
    while ((run >> width) & 1u) ++width;
    // Channels wider than 8 bits keep their top 8.
    const unsigned kept = width > 8 ? 8 : width;
    c.mask = mask;
    c.shift = low + (width - kept);
    // Narrow channels are widened by repeating their bits: a 5-bit v becomes
    // (v << 3) | (v >> 2), so 0 stays 0 and the largest value becomes 255.
    for (unsigned v = 0; v < 256; ++v) {
        const unsigned value = v & ((1u << kept) - 1);
        unsigned out = 0;
        for (int pos = 8 - int(kept);; pos -= int(kept)) {
            out |= pos >= 0 ? value << pos : value >> -pos;
            if (pos <= 0) break;
        }
        c.widen[v] = (unsigned char)out;
    }
    return true;
}

// The masks in use: the file's own, or the defaults of its bit count.
void masksInUse(BmpHeader& h) {
    if (h.compression == compressionBitFields) return;
    const uint32_t rgb555[3] = {0x7c00, 0x03e0, 0x001f}, xrgb8888[3] = {0xff0000, 0x00ff00, 0x0000ff};
    std::memcpy(h.masks, h.bitCount == 16 ? rgb555 : xrgb8888, sizeof h.masks);
}

BmpError makeChannels(const BmpHeader& h, Channel channels[3]) {
    const uint32_t* masks = h.masks;
    for (int i = 0; i < 3; ++i)
        if (!makeChannel(masks[i], h.bitCount, channels[i])) return BmpError::badMasks;
    if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]))
        return BmpError::overlappingMasks;
    return BmpError::none;
}

void readPalette(const unsigned char* bytes, const BmpHeader& h, Palette& palette) {
    palette.count = isPaletted(h.bitCount) ? h.colourCount : 0;
    for (uint64_t i = 0; i < palette.count; ++i) {
        const unsigned char* entry = bytes + h.tableOffset + i * h.tableEntrySize;
        palette.colours[i] = Rgb{entry[2], entry[1], entry[0]};
    }
}

// Bytes of one stored row: whole pixels rounded up to a multiple of 4 bytes.
uint64_t storedRowBytes(const BmpHeader& h) { return (uint64_t(h.width) * h.bitCount + 31) / 32 * 4; }

void putRgb(unsigned char* out, Rgb c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
}

// Records a colour index that is not in the table, and where its pixel lies.
BmpError badPaletteIndexAt(BmpFailure& f, uint64_t row, uint64_t column, unsigned index) {
    f.row = int64_t(row);
    f.column = int64_t(column);
    f.index = index;
    return BmpError::badPaletteIndex;
}

BmpError decodeIndexedRow(const unsigned char* row, int64_t width, uint32_t bits, const Palette& palette,
                          unsigned char* out, uint64_t y, BmpFailure& f) {
    if (bits == 8) {
        // The common depth, one byte an index, without the bit arithmetic.
        for (int64_t x = 0; x < width; ++x) {
            if (row[x] >= palette.count) return badPaletteIndexAt(f, y, uint64_t(x), row[x]);
            putRgb(out + 3 * x, palette.colours[row[x]]);
        }
        return BmpError::none;
    }
    const unsigned valueMask = (1u << bits) - 1;
    for (int64_t x = 0; x < width; ++x) {
        const uint64_t bit = uint64_t(x) * bits;
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & valueMask;
        if (index >= palette.count) return badPaletteIndexAt(f, y, uint64_t(x), index);
        putRgb(out + 3 * x, palette.colours[index]);
    }
    return BmpError::none;
}

// Stored B, G, R to R, G, B.
void decodeRgbRow(const unsigned char* row, int64_t width, unsigned char* out) {
    for (int64_t x = 0; x < width; ++x) {
        out[3 * x + 0] = row[3 * x + 2];
        out[3 * x + 1] = row[3 * x + 1];
        out[3 * x + 2] = row[3 * x + 0];
    }
}

void decodeMaskedRow(const unsigned char* row, int64_t width, uint32_t bits, const Channel channels[3],
                     unsigned char* out) {
    for (int64_t x = 0; x < width; ++x) {
        const uint32_t value = bits == 16 ? readU16(row + 2 * x) : readU32(row + 4 * x);
        for (int i = 0; i < 3; ++i) {
            const Channel& c = channels[i];
            out[3 * x + i] = c.widen[((value & c.mask) >> c.shift) & 0xffu];
        }
    }
}

BmpError decodeStoredRows(const unsigned char* data, const BmpHeader& h, const Palette& palette,
                          const Channel channels[3], unsigned char* pixels, BmpFailure& f) {
    const uint64_t inStride = storedRowBytes(h);
    const uint64_t outStride = uint64_t(h.width) * 3;
    for (int64_t y = 0; y < h.height; ++y) {
        const unsigned char* row = data + uint64_t(y) * inStride;
        const int64_t target = h.topDown ? h.height - 1 - y : y;
        unsigned char* out = pixels + uint64_t(target) * outStride;
        if (isPaletted(h.bitCount)) {
            const BmpError error = decodeIndexedRow(row, h.width, h.bitCount, palette, out, uint64_t(y), f);
            if (error != BmpError::none) return error;
        } else if (h.bitCount == 24) {
            decodeRgbRow(row, h.width, out);
        } else {
            decodeMaskedRow(row, h.width, h.bitCount, channels, out);
        }
    }
    return BmpError::none;
}

// How many of `count` pixels from column x of row y lie inside the picture.
uint64_t pixelsInside(const BmpHeader& h, uint64_t x, uint64_t y, uint64_t count) {
    const uint64_t width = uint64_t(h.width);
    if (y >= uint64_t(h.height) || x >= width) return 0;
    return count < width - x ? count : width - x;
}

// Records where a run-length operation began, and how many pixels it has.
BmpError rleFailure(BmpFailure& f, BmpError error, uint64_t x, uint64_t y, uint64_t count) {
    f.row = int64_t(y);
    f.column = int64_t(x);
    f.count = int64_t(count);
    return error;
}

// Run-length data, bottom row first: pairs of bytes, either a run of one
// value (RLE8) or of two alternating nibbles (RLE4), or an escape: 0 end of
// line, 1 end of picture, 2 a move right and up, 3..255 an absolute run
// padded to an even number of bytes. Encoders that pad every row write runs
// past the right edge, and a move may go past the top: whatever would land
// outside the picture is dropped, and a colour index is checked only for a
// pixel that is drawn. The position only ever moves right or up, so no pixel
// is drawn twice and the work is bounded by the data plus the picture.
BmpError decodeRle(const unsigned char* data, uint64_t length, const BmpHeader& h, const Palette& palette,
                   unsigned char* pixels, BmpFailure& f) {
    const bool fourBit = h.compression == compressionRle4;
    const uint64_t width = uint64_t(h.width);
    for (uint64_t i = 0, n = width * uint64_t(h.height); i < n; ++i)
        putRgb(pixels + 3 * i, palette.colours[0]);

    uint64_t x = 0, y = 0, at = 0;
    for (;;) {
        if (length - at < 2) {
            f.needed = int64_t(length);
            return rleFailure(f, BmpError::rleWithoutEnd, x, y, 0);
        }
        const unsigned first = data[at], second = data[at + 1];
        at += 2;
        if (first > 0) {  // a run of `first` pixels
            const unsigned indices[2] = {fourBit ? second >> 4 : second, fourBit ? second & 15u : second};
            for (uint64_t k = 0, inside = pixelsInside(h, x, y, first); k < inside; ++k) {
                const unsigned index = indices[k % 2];
                if (index >= palette.count) {
                    f.index = index;
                    return rleFailure(f, BmpError::badRunColour, x, y, first);
                }
                putRgb(pixels + (y * width + x + k) * 3, palette.colours[index]);
            }
            x += first;
        } else if (second == 0) {  // end of line
            x = 0;
            ++y;
        } else if (second == 1) {  // end of picture
            return BmpError::none;
        } else if (second == 2) {  // move
            if (length - at < 2) return rleFailure(f, BmpError::rleCutInMove, x, y, 0);
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {  // an absolute run of `second` pixels, one index each
            const uint64_t stored = fourBit ? (second + 1) / 2 : second;
            const uint64_t padded = (stored + 1) / 2 * 2;
            if (length - at < padded) return rleFailure(f, BmpError::rleCutInAbsoluteRun, x, y, second);
            for (uint64_t k = 0, inside = pixelsInside(h, x, y, second); k < inside; ++k) {
                const unsigned index = fourBit ? (data[at + k / 2] >> (k % 2 ? 0 : 4)) & 15u : data[at + k];
                if (index >= palette.count) {
                    f.index = index;
                    return rleFailure(f, BmpError::badAbsoluteRunColour, x, y, second);
                }
                putRgb(pixels + (y * width + x + k) * 3, palette.colours[index]);
            }
            x += second;
            at += padded;
        }
    }
}

BmpError checkPixelBytes(const BmpHeader& h, uint64_t size, BmpFailure& f) {
    if (isRle(h)) return BmpError::none;  // checked operation by operation
    // At most 16384 rows of at most 64 KiB: no overflow.
    const uint64_t needed = storedRowBytes(h) * uint64_t(h.height);
    if (needed > size - h.dataOffset) return shortOf(f, BmpError::truncatedPixels, needed, h.dataOffset);
    return BmpError::none;
}

// Every check up to the allocation, in the order in which a file's parts depend on each other.
BmpError checkHeaders(const unsigned char* bytes, uint64_t size, BmpHeader& h, Channel channels[3],
                      BmpFailure& f) {
    BmpError error = parseHeaders(bytes, size, h, f);
    if (error == BmpError::none) error = checkFormat(h);
    if (error == BmpError::none) error = checkDimensions(h, f);
    if (error == BmpError::none) error = checkLayout(h, size, f);
    if (error == BmpError::none && (h.bitCount == 16 || h.bitCount == 32)) {
        masksInUse(h);
        error = makeChannels(h, channels);
    }
    if (error == BmpError::none) error = checkPixelBytes(h, size, f);
    return error;
}

BmpError decodePixels(const unsigned char* bytes, uint64_t size, const BmpHeader& h,
                      const Channel channels[3], ImageRecord** image, BmpFailure& f) {
    Palette palette;
    readPalette(bytes, h, palette);

    // Within the output limit, checked above: the narrowing to size_t loses nothing.
    const std::size_t pixelBytes = std::size_t(uint64_t(h.width) * uint64_t(h.height) * 3);
    ImageRecord* record = static_cast<ImageRecord*>(std::malloc(sizeof(ImageRecord)));
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(pixelBytes));
    if (!record || !pixels) {
        std::free(record);
        std::free(pixels);
        return BmpError::outOfMemory;
    }
    record->width = int32_t(h.width);
    record->height = int32_t(h.height);
    record->pixels = pixels;

    const unsigned char* data = bytes + h.dataOffset;
    const BmpError error =
        isRle(h) ? decodeRle(data, h.imageSize ? h.imageSize : size - h.dataOffset, h, palette, pixels, f)
                 : decodeStoredRows(data, h, palette, channels, pixels, f);
    if (error != BmpError::none) {
        freeImageRecord(record);
        return error;
    }
    *image = record;
    return BmpError::none;
}

// The numbers from the headers that a reason may name.
void noteHeader(const BmpHeader& h, uint64_t size, BmpFailure& f) {
    f.size = int64_t(size);
    f.headerSize = h.headerSize;
    f.fileSize = int64_t(h.fileSize);
    f.planes = h.planes;
    f.bits = h.bitCount;
    f.compression = h.compression;
    f.width = h.width;
    f.height = h.topDown ? -h.height : h.height;
    f.colours = int64_t(h.colourCount);
    f.entryBytes = int64_t(h.tableEntrySize);
    f.red = h.masks[0];
    f.green = h.masks[1];
    f.blue = h.masks[2];
}

struct ErrorRow {
    const char* name;
    BmpMessage message;
    const char* wording;
};

#define BMP_ERROR_ROW(name, message, wording) {#name, BmpMessage::message, wording},
constexpr ErrorRow errorRows[] = {BMP_ERRORS(BMP_ERROR_ROW)};
#undef BMP_ERROR_ROW

const ErrorRow& rowOf(BmpError error) {
    const auto i = std::size_t(error);
    return i < std::size(errorRows) ? errorRows[i] : errorRows[0];
}

}  // namespace

BmpMessage bmpMessageFor(BmpError error) { return rowOf(error).message; }

const char* bmpErrorName(BmpError error) { return rowOf(error).name; }

std::string bmpFailureReason(const BmpFailure& f) {
    const ReasonNumber numbers[] = {
        {"size", f.size},
        {"headerSize", f.headerSize},
        {"fileSize", f.fileSize},
        {"planes", f.planes},
        {"bits", f.bits},
        {"compression", f.compression},
        {"width", f.width},
        {"height", f.height},
        {"colours", f.colours},
        {"entryBytes", f.entryBytes},
        {"red", f.red},
        {"green", f.green},
        {"blue", f.blue},
        {"needed", f.needed},
        {"offset", f.offset},
        {"end", f.end},
        {"density", f.density},
        {"mostColours", f.mostColours},
        {"row", f.row},
        {"column", f.column},
        {"count", f.count},
        {"index", f.index},
        {"maxSide", bmpMaxSide},
        {"maxMiB", int64_t(bmpMaxOutputBytes >> 20)},
        {"maxDensity", bmpMaxDensity},
    };
    return fillReason(rowOf(f.error).wording, numbers, std::size(numbers));
}

uint64_t bmpUsefulBytes(const unsigned char* bytes, std::size_t size) {
    static_assert(bmpHeaderBytes == fileHeaderSize + infoHeaderSize + maskBytes, "every header the decoder reads");
    BmpHeader h{};
    BmpFailure f;
    BmpError error = parseHeaders(bytes, size, h, f);
    if (error == BmpError::none) error = checkFormat(h);
    if (error == BmpError::none) error = checkDimensions(h, f);
    if (error != BmpError::none) return size;
    // Each part at most 4 GiB past an offset of at most 4 GiB: no overflow.
    const uint64_t tableEnd = h.tableOffset + h.colourCount * h.tableEntrySize;
    const uint64_t pixelsEnd = isRle(h) ? (h.imageSize != 0 ? h.dataOffset + h.imageSize : bmpMaxFileBytes)
                                        : h.dataOffset + storedRowBytes(h) * uint64_t(h.height);
    uint64_t useful = h.fileSize;
    for (const uint64_t end : {tableEnd, h.dataOffset + h.imageSize, pixelsEnd})
        if (end > useful) useful = end;
    if (useful > bmpMaxFileBytes) useful = bmpMaxFileBytes;
    return useful > size ? useful : size;
}

BmpError decodeDibImage(const unsigned char* bytes, std::size_t size, ImageRecord** image,
                        BmpFailure* failure) {
    *image = nullptr;
    BmpFailure local;
    BmpFailure& f = failure != nullptr ? *failure : local;
    f = BmpFailure{};
    BmpHeader h{};
    Channel channels[3];
    f.error = checkHeaders(bytes, size, h, channels, f);
    if (f.error == BmpError::none) f.error = decodePixels(bytes, size, h, channels, image, f);
    if (f.error != BmpError::none) noteHeader(h, size, f);
    return f.error;
}
