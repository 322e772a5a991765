/*
 * Turns the bytes of a BMP file into a record of R, G, B pixels, bottom row first, or into an
 * error code. decodeDibImage runs the checks in a fixed order: parseHeaders fills one BmpHeader,
 * then format, dimensions, layout, channel masks and pixel bytes are tested, each relying on what
 * the earlier ones proved. Only then are the record and pixels allocated and filled by decodeRle
 * or decodeStoredRows. bmpFailureReason works separately: it takes an error code and the same
 * bytes, parses the headers again and words the refusal with their numbers.
 */
#include "platform/bmp_decoder.h"

#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Every field is checked before it is used, every size is computed in 64 bits
// and compared with what the buffer holds, and nothing is allocated until the
// headers are known to be sound and the pixel bytes are known to be present.

namespace {

constexpr uint64_t fileHeaderSize = 14;
constexpr uint32_t infoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t coreHeaderSize = 12;  // BITMAPCOREHEADER (OS/2 1.x)
constexpr uint64_t maskBytes = 12;       // three bit-field masks after an info header

// These are the values the info header stores in its compression field, so parseHeaders can
// compare the raw number with them directly.
enum : uint32_t { compressionRgb = 0, compressionRle8 = 1, compressionRle4 = 2, compressionBitFields = 3 };

// Filled by parseHeaders and only read afterwards. Fields that take part in size sums are widened
// to 64 bits, so the checks can add and multiply them without wrapping.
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
    uint64_t tableOffset;
    uint64_t tableEntrySize;
    // Stay zero unless the compression is bit fields; makeChannels supplies standard masks for the
    // uncompressed 16-bit and 32-bit layouts.
    uint32_t masks[3];      // red, green, blue; for 16 and 32 bits only
};

// One bit-field channel: the bits that make its top 8 (or fewer), and a table
// that widens them to 8 bits.
struct Channel {
    // A pixel's channel is widen[(pixel & mask) >> shift]; shift also drops the low bits of a
    // channel wider than 8 bits.
    uint32_t mask;
    unsigned shift;
    unsigned char widen[256];
};

struct Rgb {
    unsigned char r, g, b;
};

// Only the first `count` colours are filled, so an index must be compared with count before it is
// used. The count is 0 for pictures without indexed pixels, and checkLayout keeps it within 256
// for the others.
struct Palette {
    Rgb colours[256];
    uint64_t count;
};

// Assembled byte by byte because BMP fields are little-endian and need not be aligned in the
// buffer; the result does not depend on the host's byte order.
uint32_t readU16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// Each byte is widened before its shift: a top byte of 128 or more shifted by 24 as a plain int
// would run into the sign bit.
uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Subtracts 2^32 in 64 bits for values with the top bit set, so the narrowing cast is always in
// range: 0xffffffff becomes 4294967295 - 4294967296 = -1.
int32_t readI32(const unsigned char* p) {
    const uint32_t u = readU32(p);
    return u > 0x7fffffffu ? int32_t(int64_t(u) - 0x100000000ll) : int32_t(u);
}

// Also true for a bit count of 0, which checkFormat refuses later; parseHeaders runs before that
// check and must cope with it.
bool isPaletted(uint32_t bitCount) { return bitCount <= 8; }

// Reads the file header and either info header; checks only what is needed
// to read them at all.
BmpError parseHeaders(const unsigned char* bytes, uint64_t size, BmpHeader& h) {
    // The refusals down to the size test leave h untouched, so a caller that reads h after a
    // failure must have cleared it first, as bmpFailureReason does.
    if (size == 0) return BmpError::emptyFile;
    if (size < 2) return BmpError::truncatedHeader;
    if (bytes[0] != 'B' || bytes[1] != 'M') return BmpError::badMagic;
    // The header size is a 4-byte field right after the 14-byte file header, so 18 bytes must be
    // present before it can be read and the header kind known.
    if (size < fileHeaderSize + 4) return BmpError::truncatedHeader;
    h = BmpHeader{};
    h.fileSize = readU32(bytes + 2);
    h.dataOffset = readU32(bytes + 10);
    // Stored before it is judged, so that bmpFailureReason can quote the size of an unknown
    // header.
    h.headerSize = readU32(bytes + 14);
    if (h.headerSize != infoHeaderSize && h.headerSize != coreHeaderSize)
        return BmpError::unknownHeaderSize;
    if (size < fileHeaderSize + h.headerSize) return BmpError::truncatedHeader;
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
            // For a 4-bit picture the table starts at 14 + 12 = 26; with pixels at offset 74, (74
            // - 26) / 3 gives 16 entries, the full set. An offset of 56 gives 10, and indices from
            // 10 up are then refused while decoding.
            const uint64_t fits = (h.dataOffset - h.tableOffset) / h.tableEntrySize;
            const uint64_t most = uint64_t(1) << h.bitCount;
            h.colourCount = fits < most ? fits : most;
        }
        return BmpError::none;
    }

    // A negative height means the top row is stored first. The sign moves into topDown, and the
    // negation is done in 64 bits because -2147483648 has no positive 32-bit counterpart.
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
    // The three masks sit between the info header and the colour table, so the table start moves
    // from 54 to 66. Without that step checkLayout would accept pixel data that overlaps the
    // masks.
    if (h.compression == compressionBitFields) {
        if (size < h.tableOffset + maskBytes) return BmpError::truncatedHeader;
        for (int i = 0; i < 3; ++i) h.masks[i] = readU32(bytes + h.tableOffset + 4 * i);
        h.tableOffset += maskBytes;
    }
    // A stored count of 0 stands for the full table, for example 256 colours at 8 bits. An info
    // header therefore never leaves an indexed picture with no colours; only a core header can.
    if (isPaletted(h.bitCount) && h.colourCount == 0) h.colourCount = uint64_t(1) << h.bitCount;
    return BmpError::none;
}

// Must pass before checkLayout and the row decoders, which shift by the bit count and choose a
// pixel layout from it.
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

// Bounds both sides before any row or picture size is computed from them. Height is already
// positive here, so only zero has to be refused.
BmpError checkDimensions(const BmpHeader& h) {
    if (h.width <= 0 || h.height == 0) return BmpError::badDimensions;
    // Checked ahead of the size limits, so decodeRle can count rows upwards from the bottom
    // without looking at topDown.
    if (h.topDown && isRle(h)) return BmpError::topDownRle;
    if (h.width > bmpMaxSide || h.height > bmpMaxSide) return BmpError::tooLarge;
    // The side limit alone is not enough: 16384 by 16384 pixels would need 768 MiB. At full width
    // the tallest picture accepted is 5461 rows.
    if (uint64_t(h.width) * uint64_t(h.height) * 3 > bmpMaxOutputBytes) return BmpError::tooLarge;
    // A core header carries no densities; they stay 0 and pass.
    for (int32_t d : h.density)
        if (d < 0 || d > bmpMaxDensity) return BmpError::badDensity;
    return BmpError::none;
}

// Where the colour table, the pixels and the file's own size claims lie.
BmpError checkLayout(const BmpHeader& h, uint64_t size) {
    // A stated size smaller than the buffer is accepted, so trailing bytes do no harm; the other
    // checks use the real size.
    if (h.fileSize > size) return BmpError::badFileSize;
    if (isPaletted(h.bitCount) && h.colourCount == 0) return BmpError::badColourCount;
    // Keeps indexed tables within the 256 entries of Palette. At 32 bits the test is skipped
    // because a 32-bit count cannot exceed 2^32; the table end below still bounds it.
    if (h.bitCount < 32 && h.colourCount > (uint64_t(1) << h.bitCount)) return BmpError::badColourCount;
    // colourCount is at most 2^32 and an entry at most 4 bytes: no overflow.
    const uint64_t tableEnd = h.tableOffset + h.colourCount * h.tableEntrySize;
    if (tableEnd > size) return BmpError::paletteOutsideFile;
    // Has to come before the next test and before checkPixelBytes: once the offset is known not to
    // exceed the size, size - dataOffset cannot wrap around.
    if (h.dataOffset < tableEnd || h.dataOffset > size) return BmpError::badDataOffset;
    if (h.imageSize > size - h.dataOffset) return BmpError::badImageSize;
    return BmpError::none;
}

// Builds a channel from a mask, or refuses a mask that is empty, has holes,
// or reaches past the pixel's bits.
bool makeChannel(uint32_t mask, uint32_t bitCount, Channel& c) {
    if (mask == 0) return false;
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    unsigned low = 0;
    while (((mask >> low) & 1u) == 0) ++low;
    // Held in 64 bits because a mask of all 32 ones makes the width loop below shift by 32, which
    // is undefined for a 32-bit value.
    const uint64_t run = uint64_t(mask) >> low;
    // Adding 1 to a solid block of ones carries through all of it and leaves no shared bit: 7 & 8
    // is 0. A mask with a hole keeps one: 5 & 6 is 4.
    if ((run & (run + 1)) != 0) return false;  // not one block of ones
    unsigned width = 0;
    while ((run >> width) & 1u) ++width;
    // Channels wider than 8 bits keep their top 8.
    const unsigned kept = width > 8 ? 8 : width;
    c.mask = mask;
    // Drops the surplus low bits of a wide channel. A 10-bit mask 0x3ff00000 has low 20 and width
    // 10, keeps 8, and so shifts by 22.
    c.shift = low + (width - kept);
    // Narrow channels are widened by repeating their bits: a 5-bit v becomes
    // (v << 3) | (v >> 2), so 0 stays 0 and the largest value becomes 255.
    for (unsigned v = 0; v < 256; ++v) {
        const unsigned value = v & ((1u << kept) - 1);
        unsigned out = 0;
        // Lays copies of the value down from the top bit until bit 0 is covered. With 5 bits kept,
        // pos is 3 and then -2, which shifts right; 31 gives 248 | 7 = 255. With 8 bits kept, pos
        // starts at 0 and one copy is enough.
        for (int pos = 8 - int(kept);; pos -= int(kept)) {
            out |= pos >= 0 ? value << pos : value >> -pos;
            if (pos <= 0) break;
        }
        c.widen[v] = (unsigned char)out;
    }
    return true;
}

// Called only for 16 and 32 bits. The built-in masks pass every test here, so badMasks and
// overlappingMasks can arise only from masks stored in the file, which is why masksText may quote
// the header's fields.
BmpError makeChannels(const BmpHeader& h, Channel channels[3]) {
    uint32_t masks[3];
    if (h.compression == compressionBitFields) {
        std::memcpy(masks, h.masks, sizeof masks);
    } else if (h.bitCount == 16) {
        masks[0] = 0x7c00; masks[1] = 0x03e0; masks[2] = 0x001f;  // 5-5-5
    } else {
        masks[0] = 0xff0000; masks[1] = 0x00ff00; masks[2] = 0x0000ff;  // x8-8-8
    }
    for (int i = 0; i < 3; ++i)
        if (!makeChannel(masks[i], h.bitCount, channels[i])) return BmpError::badMasks;
    if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]))
        return BmpError::overlappingMasks;
    return BmpError::none;
}

// Needs checkLayout to have passed: it proves that the table lies inside the buffer and fits the
// 256 slots. Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored. A
// table attached to a deeper picture is not read.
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

// Returns false at the first index past the table, leaving the row partly written; the caller then
// discards the whole picture.
bool decodeIndexedRow(const unsigned char* row, int64_t width, uint32_t bits, const Palette& palette,
                      unsigned char* out) {
    if (bits == 8) {
        // The common depth, one byte an index, without the bit arithmetic.
        for (int64_t x = 0; x < width; ++x) {
            if (row[x] >= palette.count) return false;
            putRgb(out + 3 * x, palette.colours[row[x]]);
        }
        return true;
    }
    const unsigned valueMask = (1u << bits) - 1;
    for (int64_t x = 0; x < width; ++x) {
        const uint64_t bit = uint64_t(x) * bits;
        // The leftmost pixel sits in the highest bits of its byte. At 4 bits, pixel 2 starts at
        // bit 8 and takes byte 1 shifted by 8 - 4 - 0 = 4, the high nibble; pixel 3 starts at bit
        // 12 and shifts by 0.
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & valueMask;
        if (index >= palette.count) return false;
        putRgb(out + 3 * x, palette.colours[index]);
    }
    return true;
}

// Stored B, G, R to R, G, B, one pixel at a time.
void decodeRgbRowPlain(const unsigned char* row, int64_t width, unsigned char* out) {
    for (int64_t x = 0; x < width; ++x) {
        out[3 * x + 0] = row[3 * x + 2];
        out[3 * x + 1] = row[3 * x + 1];
        out[3 * x + 2] = row[3 * x + 0];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same, four pixels (12 bytes) a step through one 16-byte shuffle, which
// the compiler does not find by itself; it makes 24-bit decoding about five
// times faster. The 4 extra bytes a step writes are rewritten by the next
// step, and the last pixels go one by one, so nothing is read or written past
// the row.
__attribute__((target("ssse3"))) void decodeRgbRowSsse3(const unsigned char* row, int64_t width,
                                                      unsigned char* out) {
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    int64_t x = 0;
    // A step loads 16 bytes, which is more than five pixels (15 bytes), so six must remain even
    // though only four are converted. On leaving the loop at most five pixels are left for the
    // plain version.
    for (; x + 6 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(v, swap));
    }
    decodeRgbRowPlain(row + 3 * x, width - x, out + 3 * x);
}

void decodeRgbRow(const unsigned char* row, int64_t width, unsigned char* out) {
    // The processor is asked once, on the first call, and the answer is kept for later rows.
    static const bool hasSsse3 = __builtin_cpu_supports("ssse3");
    if (hasSsse3)
        decodeRgbRowSsse3(row, width, out);
    else
        decodeRgbRowPlain(row, width, out);
}
#else
void decodeRgbRow(const unsigned char* row, int64_t width, unsigned char* out) {
    decodeRgbRowPlain(row, width, out);
}
#endif

void decodeMaskedRow(const unsigned char* row, int64_t width, uint32_t bits, const Channel channels[3],
                     unsigned char* out) {
    for (int64_t x = 0; x < width; ++x) {
        const uint32_t value = bits == 16 ? readU16(row + 2 * x) : readU32(row + 4 * x);
        for (int i = 0; i < 3; ++i) {
            const Channel& c = channels[i];
            // The mask is applied to the whole pixel first, so neighbouring channels and unused
            // bits cannot leak into the table index.
            out[3 * x + i] = c.widen[((value & c.mask) >> c.shift) & 0xffu];
        }
    }
}

// Relies on checkPixelBytes having proved that every stored row is present, so rows are read
// without further bounds checks.
BmpError decodeStoredRows(const unsigned char* data, const BmpHeader& h, const Palette& palette,
                          const Channel channels[3], unsigned char* pixels) {
    const uint64_t inStride = storedRowBytes(h);
    const uint64_t outStride = uint64_t(h.width) * 3;
    for (int64_t y = 0; y < h.height; ++y) {
        const unsigned char* row = data + uint64_t(y) * inStride;
        // The record keeps the bottom row first, as BMP normally does. A top-down picture is
        // flipped: with 3 rows, stored row 0 goes to row 2.
        const int64_t target = h.topDown ? h.height - 1 - y : y;
        unsigned char* out = pixels + uint64_t(target) * outStride;
        if (isPaletted(h.bitCount)) {
            if (!decodeIndexedRow(row, h.width, h.bitCount, palette, out)) return BmpError::badPaletteIndex;
        } else if (h.bitCount == 24) {
            decodeRgbRow(row, h.width, out);
        } else {
            decodeMaskedRow(row, h.width, h.bitCount, channels, out);
        }
    }
    return BmpError::none;
}

// Run-length data (bottom row first): pairs of bytes, either a run of one
// value (RLE8) or of two alternating nibbles (RLE4), or an escape: 0 end of
// line, 1 end of picture, 2 a move right and up, 3..255 a literal run padded
// to an even length. Every run and move is checked against the picture.
BmpError decodeRle(const unsigned char* data, uint64_t length, const BmpHeader& h, const Palette& palette,
                   unsigned char* pixels) {
    // The caller guarantees RLE8 or RLE4, so anything that is not RLE4 is treated as one byte per
    // index.
    const bool fourBit = h.compression == compressionRle4;
    const uint64_t outStride = uint64_t(h.width) * 3;
    // Fills the picture first because moves, short lines and an early end can skip pixels, and
    // malloc leaves them undefined. Colour 0 exists: checkLayout refuses an indexed picture with
    // an empty table.
    for (uint64_t i = 0, n = uint64_t(h.width) * uint64_t(h.height); i < n; ++i)
        putRgb(pixels + 3 * i, palette.colours[0]);

    int64_t x = 0, y = 0;
    // Never exceeds length, because each advance is preceded by a check that the bytes are there;
    // length - at therefore cannot wrap.
    uint64_t at = 0;
    for (;;) {
        if (length - at < 2) return BmpError::truncatedPixels;  // no end of picture
        const unsigned first = data[at], second = data[at + 1];
        at += 2;
        if (first > 0 || second >= 3) {
            const bool literal = first == 0;
            const unsigned count = literal ? second : first;
            const uint64_t literalBytes = fourBit ? (count + 1) / 2 : count;
            // Literal data is padded to an even number of bytes. Five RLE4 pixels take 3 bytes and
            // occupy 4; the padding must be present too, since it is skipped below.
            if (literal && length - at < (literalBytes + 1) / 2 * 2) return BmpError::truncatedPixels;
            // Runs do not wrap onto the next line. The row test matters because an end of line
            // after the last row leaves y equal to the height, where only an end of picture is
            // still valid.
            if (y >= h.height || x + count > h.width) return BmpError::badRle;
            unsigned char* out = pixels + uint64_t(y) * outStride + uint64_t(x) * 3;
            for (unsigned k = 0; k < count; ++k) {
                unsigned index;
                // In RLE4 the high nibble comes first: even k shifts by 4, odd k by 0. A literal
                // takes its nibbles from the data, while a run alternates the two in its second
                // byte.
                if (literal)
                    index = fourBit ? (data[at + k / 2] >> (k % 2 ? 0 : 4)) & 15u : data[at + k];
                else
                    index = fourBit ? (second >> (k % 2 ? 0 : 4)) & 15u : second;
                if (index >= palette.count) return BmpError::badPaletteIndex;
                putRgb(out + 3 * k, palette.colours[index]);
            }
            x += count;
            if (literal) at += (literalBytes + 1) / 2 * 2;
        } else if (second == 0) {  // end of line
            if (y >= h.height) return BmpError::badRle;
            x = 0;
            ++y;
        } else if (second == 1) {  // end of picture
            return BmpError::none;
        } else {  // move
            if (length - at < 2) return BmpError::truncatedPixels;
            const unsigned dx = data[at], dy = data[at + 1];
            at += 2;
            // x may land exactly on the right edge, where an end of line can still follow, but the
            // row must exist.
            if (x + dx > h.width || y + dy >= h.height) return BmpError::badRle;
            x += dx;
            y += dy;
        }
    }
}

// Needs the offset already checked by checkLayout, or the subtraction could wrap.
BmpError checkPixelBytes(const BmpHeader& h, uint64_t size) {
    if (isRle(h)) return BmpError::none;  // checked run by run
    // At most 16384 rows of at most 64 KiB: no overflow.
    if (storedRowBytes(h) * uint64_t(h.height) > size - h.dataOffset) return BmpError::truncatedPixels;
    return BmpError::none;
}

}  // namespace

// Folds the detailed reasons into the few messages the user sees. An enumerator not listed here
// falls to conversionError, so a new one that needs another message must be added explicitly.
BmpMessage bmpMessageFor(BmpError error) {
    switch (error) {
        case BmpError::none: return BmpMessage::none;
        case BmpError::emptyFile:
        case BmpError::cannotRead:
        case BmpError::notRegularFile: return BmpMessage::failedToOpen;
        case BmpError::unknownHeaderSize: return BmpMessage::unknownFormat;
        case BmpError::outOfMemory: return BmpMessage::outOfMemory;
        default: return BmpMessage::conversionError;
    }
}

// The switch has no default, which lets a compiler warn about an enumerator without a name; the
// final return covers values outside the enumeration.
const char* bmpErrorName(BmpError error) {
    switch (error) {
        case BmpError::none: return "none";
        case BmpError::emptyFile: return "emptyFile";
        case BmpError::cannotRead: return "cannotRead";
        case BmpError::notRegularFile: return "notRegularFile";
        case BmpError::fileTooLarge: return "fileTooLarge";
        case BmpError::unknownHeaderSize: return "unknownHeaderSize";
        case BmpError::truncatedHeader: return "truncatedHeader";
        case BmpError::badMagic: return "badMagic";
        case BmpError::badFileSize: return "badFileSize";
        case BmpError::badPlanes: return "badPlanes";
        case BmpError::badBitCount: return "badBitCount";
        case BmpError::badCompression: return "badCompression";
        case BmpError::badDimensions: return "badDimensions";
        case BmpError::topDownRle: return "topDownRle";
        case BmpError::tooLarge: return "tooLarge";
        case BmpError::badDensity: return "badDensity";
        case BmpError::badColourCount: return "badColourCount";
        case BmpError::paletteOutsideFile: return "paletteOutsideFile";
        case BmpError::badDataOffset: return "badDataOffset";
        case BmpError::badImageSize: return "badImageSize";
        case BmpError::badMasks: return "badMasks";
        case BmpError::overlappingMasks: return "overlappingMasks";
        case BmpError::truncatedPixels: return "truncatedPixels";
        case BmpError::badPaletteIndex: return "badPaletteIndex";
        case BmpError::badRle: return "badRle";
        case BmpError::outOfMemory: return "outOfMemory";
    }
    return "unknown";
}

BmpError decodeDibImage(const unsigned char* bytes, std::size_t size, ImageRecord** image) {
    *image = nullptr;
    BmpHeader h;
    BmpError error = parseHeaders(bytes, size, h);
    // Each step runs only if all before it succeeded, so the first failure is the one reported.
    if (error == BmpError::none) error = checkFormat(h);
    if (error == BmpError::none) error = checkDimensions(h);
    if (error == BmpError::none) error = checkLayout(h, size);
    Channel channels[3];
    // Other depths leave channels unset, and decodeStoredRows does not use them there.
    if (error == BmpError::none && (h.bitCount == 16 || h.bitCount == 32)) error = makeChannels(h, channels);
    if (error == BmpError::none) error = checkPixelBytes(h, size);
    if (error != BmpError::none) return error;

    Palette palette;
    readPalette(bytes, h, palette);

    ImageRecord* record = static_cast<ImageRecord*>(std::malloc(sizeof(ImageRecord)));
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(uint64_t(h.width) * uint64_t(h.height) * 3));
    // The two allocations are tested together; freeing a null pointer does nothing, so whichever
    // one succeeded is released.
    if (!record || !pixels) {
        std::free(record);
        std::free(pixels);
        return BmpError::outOfMemory;
    }

    const unsigned char* data = bytes + h.dataOffset;
    if (isRle(h)) {
        const uint64_t available = size - h.dataOffset;
        // A stated image size, already known to fit the file, ends the run-length data there; 0
        // means it was left out, and all bytes up to the end of the file may be used.
        error = decodeRle(data, h.imageSize ? h.imageSize : available, h, palette, pixels);
    } else {
        error = decodeStoredRows(data, h, palette, channels, pixels);
    }
    // The record is completed before the error is looked at, so that freeImageRecord receives
    // initialised fields on the failure path too. The caller's pointer is set only on success.
    record->width = int32_t(h.width);
    record->height = int32_t(h.height);
    record->pixels = pixels;
    if (error != BmpError::none) {
        freeImageRecord(record);
        return error;
    }
    *image = record;
    return BmpError::none;
}

namespace {

std::string withCommas(uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an insertion does not move the positions still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

std::string signedWithCommas(int64_t n) {
    return n < 0 ? "-" + withCommas(uint64_t(-n)) : withCommas(uint64_t(n));
}

std::string bytesText(uint64_t n) { return withCommas(n) + (n == 1 ? " byte" : " bytes"); }

std::string hexText(uint32_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(n >> shift) & 15u];
    return text;
}

// Puts the minus sign back on a top-down height, so the user sees the number the file holds.
std::string sizeText(const BmpHeader& h) {
    return signedWithCommas(h.width) + " by " + signedWithCommas(h.topDown ? -h.height : h.height) +
           " pixels";
}

std::string masksText(const BmpHeader& h) {
    return "red " + hexText(h.masks[0]) + ", green " + hexText(h.masks[1]) + ", blue " +
           hexText(h.masks[2]);
}

// "(needs N bytes at offset O, the file has S)": what a part of the file
// claims against what is there.
std::string needsText(uint64_t needed, uint64_t offset, uint64_t size) {
    return "(needs " + bytesText(needed) + " at offset " + withCommas(offset) + ", the file has " +
           withCommas(size) + ")";
}

}  // namespace

std::string bmpFailureReason(BmpError error, const unsigned char* bytes, std::size_t size) {
    // Parsed again as far as it goes: every refusal after the headers were read
    // has its numbers here, and the ones before need only the size.
    BmpHeader h{};
    // The result is ignored on purpose: the error to explain is the one passed in. With a size of
    // 0 the bytes are not touched, so a failure to read the file can be described without a
    // buffer.
    parseHeaders(bytes, size, h);
    const std::string bits = std::to_string(h.bitCount) + " bits per pixel";
    switch (error) {
        case BmpError::none: return "";
        case BmpError::emptyFile: return "the file is empty";
        case BmpError::cannotRead: return "the file could not be read";
        case BmpError::notRegularFile: return "not a regular file";
        case BmpError::fileTooLarge:
            return "the file is larger than the " + bytesText(bmpMaxFileBytes) +
                   " that the largest picture needs";
        case BmpError::unknownHeaderSize:
            return "an info header of " + bytesText(h.headerSize) +
                   " (only the 40-byte and the 12-byte OS/2 headers are read)";
        case BmpError::truncatedHeader:
            return "the file ends inside its headers, after " + bytesText(size);
        case BmpError::badMagic: return "the file does not begin with \"BM\", the mark of a BMP file";
        case BmpError::badFileSize:
            return "the header gives the file size as " + bytesText(h.fileSize) + ", the file has " +
                   withCommas(size);
        case BmpError::badPlanes: return std::to_string(h.planes) + " colour planes, not 1";
        case BmpError::badBitCount: return bits + " (1, 2, 4, 8, 16, 24 or 32 are read)";
        case BmpError::badCompression:
            return "compression method " + std::to_string(h.compression) + " with " + bits +
                   " (0 is none, 1 is RLE8 at 8 bits, 2 is RLE4 at 4 bits, 3 is bit fields at 16 or 32 bits)";
        case BmpError::badDimensions:
            return "a picture of " + sizeText(h) + " (the width must be positive, the height not zero)";
        case BmpError::topDownRle: return "run-length data stored top row first, which BMP does not allow";
        case BmpError::tooLarge:
            return "a picture of " + sizeText(h) + " is over the limit (" + withCommas(uint64_t(bmpMaxSide)) +
                   " pixels a side, " + withCommas(bmpMaxOutputBytes >> 20) + " MiB of pixels)";
        case BmpError::badDensity: {
            // Quotes the horizontal density if that one is out of range, otherwise the vertical
            // one, in the order checkDimensions tests them.
            const int32_t bad = h.density[0] < 0 || h.density[0] > bmpMaxDensity ? h.density[0] : h.density[1];
            return "a density of " + signedWithCommas(bad) + " pixels per metre (0 to " +
                   withCommas(uint64_t(bmpMaxDensity)) + " make sense)";
        }
        case BmpError::badColourCount:
            // Zero can come only from a core header whose pixel offset leaves less than one
            // entry's room, since an info header's 0 has been replaced by the full count.
            if (h.colourCount == 0) return "no room for a colour table, which " + bits + " needs";
            return "a colour table of " + withCommas(h.colourCount) + " entries for " + bits;
        case BmpError::paletteOutsideFile:
            return "the colour table runs past the end of the file " +
                   needsText(h.colourCount * h.tableEntrySize, h.tableOffset, size);
        case BmpError::badDataOffset: {
            // The same sum as in checkLayout, repeated to tell which of the two reasons for
            // badDataOffset applies.
            const uint64_t tableEnd = h.tableOffset + h.colourCount * h.tableEntrySize;
            if (h.dataOffset < tableEnd)
                return "the pixel data offset " + withCommas(h.dataOffset) +
                       " lies inside the headers and colour table, which end at " + withCommas(tableEnd);
            return "the pixel data offset " + withCommas(h.dataOffset) + " lies past the end of the file (" +
                   bytesText(size) + ")";
        }
        case BmpError::badImageSize:
            return "the stated image size runs past the end of the file " +
                   needsText(h.imageSize, h.dataOffset, size);
        case BmpError::badMasks:
            return "a bit-field mask that is zero, has gaps or is wider than the pixel (" + masksText(h) + ")";
        case BmpError::overlappingMasks: return "bit-field masks that share bits (" + masksText(h) + ")";
        case BmpError::truncatedPixels:
            if (isRle(h)) return "the run-length data ends before its end-of-picture mark";
            return "pixel data runs past the end of the file " +
                   needsText(storedRowBytes(h) * uint64_t(h.height), h.dataOffset, size);
        case BmpError::badPaletteIndex:
            return "a pixel names a colour past the end of the " + withCommas(h.colourCount) +
                   "-colour table";
        case BmpError::badRle: return "a run or move leaves the picture of " + sizeText(h);
        case BmpError::outOfMemory:
            // With no bytes there are no dimensions to quote, so an empty buffer is taken to mean
            // that memory ran out while the file was being read.
            if (size == 0) return "not enough memory to read the file";
            return "not enough memory for a picture of " + sizeText(h);
    }
    return "unknown";
}
