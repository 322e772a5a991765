#pragma once
// Decodes a Windows BMP file held in memory into an image record. Pure: no
// file, no window, no global state, so it is tested and fuzzed on its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp/image_record.h"

// Limits that keep a hostile file from costing more than a sane picture would.
constexpr int32_t bmpMaxSide = 16384;                      // pixels, either side
constexpr uint64_t bmpMaxOutputBytes = 256ull << 20;       // the record's pixel block
// The largest file worth reading: the pixels of a 32-bit picture at the output
// limit, plus room for headers, a colour table and trailing bytes.
constexpr uint64_t bmpMaxFileBytes = bmpMaxOutputBytes / 3 * 4 + (1ull << 20);
// The first bytes of a file, which hold every header the decoder reads: the
// file header, the 40-byte info header and the three bit-field masks.
constexpr std::size_t bmpHeaderBytes = 14 + 40 + 12;
// Outside these pixels-per-metre densities (0 to 25400 dpi) the header is damaged.
constexpr int32_t bmpMaxDensity = 1000000;

// The message that a refusal shows the user: one of the loader's four.
enum class BmpMessage { none, failedToOpen, unknownFormat, outOfMemory, conversionError };

// Every reason to refuse a buffer, once: its name, the loader's message, and
// the wording of the line that says why (bmpFailureReason). A word in braces
// is one of BmpFailure's numbers (see bmp/reason_text.h). Rows and
// columns count in the file's order: row 0 is the first row stored, column 0
// the left edge.
#define BMP_ERRORS(X) \
    X(none, none, "") \
    X(truncatedHeader, conversionError, \
      "the file ends inside its headers (they need {needed:bytes}, the file has {size})") \
    X(badMagic, conversionError, "the file does not begin with \"BM\", the mark of a BMP file") \
    X(unknownHeaderSize, unknownFormat, \
      "an info header of {headerSize:bytes} (only the 40-byte and the 12-byte OS/2 headers are read)") \
    X(badFileSize, conversionError, \
      "the header gives the file size as {fileSize:bytes}, the file has {size}") \
    X(badPlanes, conversionError, "{planes} colour planes, not 1") \
    X(badBitCount, conversionError, "{bits:bits} per pixel (1, 2, 4, 8, 16, 24 or 32 are read)") \
    X(badCompression, conversionError, \
      "compression method {compression} with {bits:bits} per pixel (0 is none, 1 is RLE8 at 8 bits, " \
      "2 is RLE4 at 4 bits, 3 is bit fields at 16 or 32 bits)") \
    X(badDimensions, conversionError, \
      "a picture of {width} by {height} pixels (the width must be positive, the height not zero)") \
    X(topDownRle, conversionError, "run-length data stored top row first, which BMP does not allow") \
    X(tooLarge, conversionError, \
      "a picture of {width} by {height} pixels is over the limit ({maxSide} pixels a side, " \
      "{maxMiB} MiB of pixels)") \
    X(badDensity, conversionError, \
      "a density of {density} pixels per metre (0 to {maxDensity} make sense)") \
    X(noRoomForColourTable, conversionError, \
      "no room for a colour table, which {bits:bits} per pixel needs") \
    X(badColourCount, conversionError, \
      "a colour table of {colours} entries for {bits:bits} per pixel (at most {mostColours})") \
    X(paletteOutsideFile, conversionError, \
      "the colour table of {colours:entries} of {entryBytes} bytes runs past the end of the file " \
      "(needs {needed:bytes} at offset {offset}, the file has {size})") \
    X(fullPaletteOutsideFile, conversionError, \
      "a colour count of 0 means all {colours} entries of {entryBytes} bytes, which run past the end of " \
      "the file (needs {needed:bytes} at offset {offset}, the file has {size})") \
    X(dataInsideHeaders, conversionError, \
      "the pixel data offset {offset} lies inside the headers and colour table, which end at {end}") \
    X(dataPastEnd, conversionError, \
      "the pixel data offset {offset} lies past the end of the file ({size:bytes})") \
    X(badImageSize, conversionError, \
      "the stated image size runs past the end of the file (needs {needed:bytes} at offset {offset}, " \
      "the file has {size})") \
    X(badMasks, conversionError, \
      "a bit-field mask that is zero, has gaps or is wider than the pixel (red {red:hex}, " \
      "green {green:hex}, blue {blue:hex})") \
    X(overlappingMasks, conversionError, \
      "bit-field masks that share bits (red {red:hex}, green {green:hex}, blue {blue:hex})") \
    X(truncatedPixels, conversionError, \
      "pixel data runs past the end of the file (needs {needed:bytes} at offset {offset}, " \
      "the file has {size})") \
    X(badPaletteIndex, conversionError, \
      "the pixel at row {row}, column {column} names colour {index}, past the end of the " \
      "{colours}-colour table") \
    X(badRunColour, conversionError, \
      "a run of {count:pixels} at row {row}, column {column} names colour {index}, past the end of " \
      "the {colours}-colour table (picture {width} by {height})") \
    X(badAbsoluteRunColour, conversionError, \
      "an absolute run of {count:pixels} at row {row}, column {column} names colour {index}, past the " \
      "end of the {colours}-colour table (picture {width} by {height})") \
    X(rleCutInAbsoluteRun, conversionError, \
      "the data ends inside an absolute run of {count:pixels} at row {row}, column {column} " \
      "(picture {width} by {height})") \
    X(rleCutInMove, conversionError, \
      "the data ends inside a move at row {row}, column {column} (picture {width} by {height})") \
    X(rleWithoutEnd, conversionError, \
      "the data ends after {needed:bytes} at row {row}, column {column}, with no end-of-picture mark " \
      "(picture {width} by {height})") \
    X(outOfMemory, outOfMemory, "not enough memory for a picture of {width} by {height} pixels")

#define BMP_ERROR_ENUMERATOR(name, message, wording) name,
enum class BmpError { BMP_ERRORS(BMP_ERROR_ENUMERATOR) };
#undef BMP_ERROR_ENUMERATOR

#define BMP_ERROR_ONE(name, message, wording) +1
constexpr int bmpErrorCount = 0 BMP_ERRORS(BMP_ERROR_ONE);
#undef BMP_ERROR_ONE

// Why a buffer was refused, with the numbers that the failed check compared,
// recorded where it failed, under the names that the wordings above use.
struct BmpFailure {
    BmpError error = BmpError::none;
    // From the headers, as far as they were read.
    int64_t size = 0;        // bytes in the buffer
    int64_t headerSize = 0, fileSize = 0, planes = 0, bits = 0, compression = 0;
    int64_t width = 0, height = 0;  // as stored: a picture stored top row first has a negative height
    int64_t colours = 0, entryBytes = 0;  // the colour table
    int64_t red = 0, green = 0, blue = 0;  // bit-field masks
    // From the check that failed.
    int64_t needed = 0, offset = 0;  // the bytes that a part of the file needs, and where it starts
    int64_t end = 0;                 // where the headers and colour table end
    int64_t density = 0, mostColours = 0;
    int64_t row = 0, column = 0;     // where a pixel or a run-length operation lies
    int64_t count = 0;               // the pixels of a run
    int64_t index = 0;               // a colour index past the end of the table
};

BmpMessage bmpMessageFor(BmpError error);

// The enumerator's name ("badMagic"), for readable test failures and tools.
const char* bmpErrorName(BmpError error);

// Why the buffer was refused, as one short plain sentence for the user, for
// instance "pixel data runs past the end of the file (needs 49,152 bytes at
// offset 54, the file has 1,000)". No line end; empty for BmpError::none.
std::string bmpFailureReason(const BmpFailure& failure);

// How many bytes, from the start of a file, decodeDibImage can look at, told
// from the file's first bmpHeaderBytes bytes (`bytes`, `size`; all of a
// shorter file): the headers, the colour table, the pixels and every size
// the headers state, at most bmpMaxFileBytes and at least `size`. A reader
// need read no more: the decoder answers the same for those bytes as for
// the whole file. Headers that it refuses are refused from these first
// bytes, and the answer is `size`. Run-length data with no stated size runs
// as far as its end mark, which only the rest of the file can tell: for it
// the answer is the most the decoder ever takes, bmpMaxFileBytes.
uint64_t bmpUsefulBytes(const unsigned char* bytes, std::size_t size);

// On success sets *image to a new record (freeImageRecord releases it) and
// answers BmpError::none. On failure leaves *image null, allocates nothing
// that outlives the call, and fills *failure when it is given.
//
// Run-length data may reach past the right edge or the top, as encoders that
// pad every row write it: the pixels that would land outside the picture are
// dropped. Pixels that the data never draws take colour 0 of its table. The
// data must end with its end-of-picture mark.
BmpError decodeDibImage(const unsigned char* bytes, std::size_t size, ImageRecord** image,
                        BmpFailure* failure = nullptr);
