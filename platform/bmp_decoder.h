#pragma once
// Decodes a Windows BMP file held in memory into an image record. Pure: no
// file, no window, no global state, so it is tested and fuzzed on its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image_record.h"

// Limits that keep a hostile file from costing more than a sane picture would.
constexpr int32_t bmpMaxSide = 16384;                      // pixels, either side
constexpr uint64_t bmpMaxOutputBytes = 256ull << 20;       // the record's pixel block
// The largest file worth reading: the pixels of a 32-bit picture at the output
// limit, plus room for headers, a colour table and trailing bytes.
constexpr uint64_t bmpMaxFileBytes = bmpMaxOutputBytes / 3 * 4 + (1ull << 20);
// Outside these pixels-per-metre densities (0 to 25400 dpi) the header is damaged.
constexpr int32_t bmpMaxDensity = 1000000;

// Why a buffer was refused. Each maps to one of the loader's four messages
// (bmpMessageFor); the finer reason is what tests compare.
enum class BmpError {
    none,
    emptyFile,           // no bytes at all: "Failed to open DIB file NAME."
    cannotRead,          // the loader could not open or read the file
    notRegularFile,      // a folder, FIFO, device or socket where the file should be
    fileTooLarge,        // the loader refused to read a file over bmpMaxFileBytes
    unknownHeaderSize,   // info header neither 40 (BITMAPINFOHEADER) nor 12 (core) bytes
    truncatedHeader,     // the file ends inside the file header, info header or masks
    badMagic,            // the file does not begin with "BM"
    badFileSize,         // the file header claims more bytes than the file holds
    badPlanes,           // planes is not 1
    badBitCount,         // not 1, 2, 4, 8, 16, 24 or 32 bits per pixel
    badCompression,      // unknown compression, or one that does not fit the bit count
    badDimensions,       // width not positive, or height zero
    topDownRle,          // negative height with run-length compression
    tooLarge,            // a side over bmpMaxSide or output over bmpMaxOutputBytes
    badDensity,          // a density outside 0..bmpMaxDensity
    badColourCount,      // more colours than the bit count allows, or none at all
    paletteOutsideFile,  // the colour table runs past the end of the file
    badDataOffset,       // pixel data inside the headers or colour table, or past the end
    badImageSize,        // the stated image size runs past the end of the file
    badMasks,            // a bit-field mask that is zero, not contiguous, or too wide
    overlappingMasks,    // two bit-field masks share a bit
    truncatedPixels,     // fewer pixel bytes than the picture needs
    badPaletteIndex,     // a pixel names a colour past the end of the table
    badRle,              // a run, delta or end of line that leaves the picture
    outOfMemory,         // the record or its pixels could not be allocated
};

// The message category of an error, as shown to the user.
enum class BmpMessage { none, failedToOpen, unknownFormat, outOfMemory, conversionError };
BmpMessage bmpMessageFor(BmpError error);

// The enumerator's name ("badRle"), for readable test failures and tools.
const char* bmpErrorName(BmpError error);

// Why the buffer was refused, as one short plain sentence for the user with
// the numbers that matter, read again from the same bytes, for instance "pixel
// data runs past the end of the file (needs 49,152 bytes at offset 54, the
// file has 1,000)". No line end.
std::string bmpFailureReason(BmpError error, const unsigned char* bytes, std::size_t size);

// On success sets *image to a new record (freeImageRecord releases it) and
// answers BmpError::none. On
// failure leaves *image null and allocates nothing that outlives the call.
//
// Pixels that a run-length picture never writes (skipped by a delta, an end of
// line or an early end of picture) take colour 0 of its table.
BmpError decodeDibImage(const unsigned char* bytes, std::size_t size, ImageRecord** image);
