// The decoder on small files built here, one rule at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "bmp/bmp_decoder.h"
#include "tests/support/bmp_builder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// These are the method numbers as they are written in the header, the same ones the reasons spell
// out. The methods the table below uses only to be refused, 4 and 6, stay plain numbers there.
constexpr uint32_t rle8 = 1, rle4 = 2, bitFields = 3;

// A sound 2x2 24-bit picture: rows of 6 bytes plus 2 of padding.
BmpFields sound24() {
    // Two pixels of 3 bytes make 6, rounded up to a multiple of four: 8 bytes a row, 16 for both
    // rows. With 14 bytes of file header and 40 of info header the file is 70 bytes and its pixels
    // begin at 54, numbers that many of the expected reasons quote. A change here changes those
    // texts too.
    BmpFields f;
    f.width = 2;
    f.height = 2;
    f.pixels = Bytes(16, 0x40);
    return f;
}

// A sound 4x2 8-bit picture with a table of four colours.
BmpFields sound8() {
    // Four table entries of 4 bytes follow the 54 bytes of headers, so the pixels begin at 70 and
    // the file ends at 78. A row of four one-byte pixels needs no padding, so byte 5 of the pixels
    // is row 1, column 1, the place the bad-index cases name.
    BmpFields f;
    f.width = 4;
    f.height = 2;
    f.bitCount = 8;
    f.palette = {0x000000, 0x111111, 0x222222, 0x333333};
    // The stated count is a field apart from the table itself, so a case can claim 200 entries, or
    // 0 for a full table, while four are really there.
    f.colourCount = 4;
    f.pixels = Bytes(8, 1);
    return f;
}

// A 1x1 picture read through bit-field masks.
BmpFields masked(uint16_t bits, std::vector<uint32_t> masks, Bytes pixel) {
    // Three masks of 4 bytes follow the 40-byte info header, so the headers end at 14 + 40 + 12 =
    // 66. That is the size the case cut to 60 bytes is told it needs.
    BmpFields f;
    f.bitCount = bits;
    f.compression = bitFields;
    f.masks = std::move(masks);
    // A row takes a multiple of four bytes, so a 16-bit pixel gets two bytes of zero padding. An
    // empty pixel becomes four zeros, which is enough for the cases that are refused for their
    // masks.
    pixel.resize(4, 0);
    f.pixels = pixel;
    return f;
}

// A 4x3 picture with colours 0..3, run-length coded.
BmpFields rlePicture(uint32_t compression, Bytes stream) {
    // The stream goes in as given, with no end mark added and no length checked, because the
    // refusal cases depend on streams that stop early. Colours 4 to 15 fit in an RLE4 nibble but
    // lie past the table, so the same picture serves for the bad-colour cases.
    BmpFields f;
    f.width = 4;
    f.height = 3;
    // Each run-length method is accepted at one depth only, RLE4 at 4 bits and RLE8 at 8. A
    // mismatch would be refused as badCompression before any of the stream was drawn.
    f.bitCount = compression == rle4 ? 4 : 8;
    f.compression = compression;
    f.colourCount = 4;
    // Colour 0 is not black, so a pixel that was never drawn must come out as 0a 0b 0c and cannot
    // be mistaken for a buffer left at zero. The function colours() holds the same four entries
    // and has to change with these.
    f.palette = {0x0a0b0c, 0x111111, 0x222222, 0x333333};
    f.pixels = std::move(stream);
    return f;
}

// Expected pixels are written in the decoder's output order: red, green, blue for each pixel, left
// to right, bottom row first, with no padding between rows.
Bytes rgb(std::initializer_list<unsigned char> values) { return Bytes(values); }

// The picture is taken by value, so a change stays within its case. It is made before the file is
// built, but it does not adjust the other fields: a width raised to 16384 leaves the 16 pixel
// bytes as they were, which is how the missing-bytes case gets a file of only 70 bytes.
Bytes with(BmpFields f, const std::function<void(BmpFields&)>& change) {
    change(f);
    return buildBmp(f);
}

// The cut comes after the file is built, so the headers still describe the longer file. A case
// that must get past the file size check to reach a later rule also writes that field as 0, which
// the decoder accepts.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The file is held as a function, so each one is built when the loop reaches it. The reason is the
// whole text, numbers included, so a change to the decoder's wording or to the order of its checks
// shows up here.
struct RefusalCase {
    const char* what;
    std::function<Bytes()> file;
    BmpError expected;
    std::string reason;
};

// The text starts with a space because it is joined straight onto "bits per pixel". The same holds
// for the two endings below, which follow the picture's height.
const std::string compressions =
    " (0 is none, 1 is RLE8 at 8 bits, 2 is RLE4 at 4 bits, 3 is bit fields at 16 or 32 bits)";
// At 3 bytes a pixel, 16384 by 5461 takes 268,419,072 bytes, just under the 268,435,456 of 256
// MiB, and one row more takes 268,468,224. The cases at 5461 and 5462 rows therefore stand on
// either side of the limit: the first gets as far as the missing pixels, the second is refused as
// tooLarge.
const std::string overTheLimit = " pixels is over the limit (16,384 pixels a side, 256 MiB of pixels)";
const std::string positiveWidth = " pixels (the width must be positive, the height not zero)";

// A file that stops early is told how much the decoder needed at that stage: 2 bytes for the mark,
// 18 to reach the end of the info header's size field, 54 for both headers and 66 with three
// masks. Each case should break its rule without tripping an earlier one, or the error it gets
// would be another's.
TEST(BmpDecoder, RefusesEachBrokenRuleWithItsReason) {
    // A row of 128 pixels takes 384 bytes, so the picture needs 49,152. The pixel bytes given
    // bring the whole file to exactly 1,000, the size the reason quotes.
    BmpFields bigPicture;
    bigPicture.width = 128;
    bigPicture.height = 128;
    bigPicture.pixels = Bytes(1000 - 54, 0);
    // Several cases sit one step past a boundary: a stated image size of 17 where 16 bytes remain,
    // a file size of 71 for a file of 70. The core width of 40000 shows that the 16-bit field is
    // read as unsigned; read as signed it would be -25,536 and be refused as badDimensions instead
    // of tooLarge.
    const RefusalCase cases[] = {
        {"empty buffer", [] { return Bytes(); }, BmpError::truncatedHeader,
         "the file ends inside its headers (they need 2 bytes, the file has 0)"},
        {"one byte", [] { return Bytes{'B'}; }, BmpError::truncatedHeader,
         "the file ends inside its headers (they need 2 bytes, the file has 1)"},
        {"ends in the file header", [] { return cut(buildBmp(sound24()), 10); }, BmpError::truncatedHeader,
         "the file ends inside its headers (they need 18 bytes, the file has 10)"},
        {"ends in the info header", [] { return cut(buildBmp(sound24()), 30); }, BmpError::truncatedHeader,
         "the file ends inside its headers (they need 54 bytes, the file has 30)"},
        {"ends in the masks", [] { return cut(buildBmp(masked(16, {0x7c00, 0x3e0, 0x1f}, {})), 60); },
         BmpError::truncatedHeader, "the file ends inside its headers (they need 66 bytes, the file has 60)"},
        {"magic BA", [] { return with(sound24(), [](BmpFields& f) { f.magic[1] = 'A'; }); }, BmpError::badMagic,
         "the file does not begin with \"BM\", the mark of a BMP file"},
        {"108-byte header", [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 108; }); },
         BmpError::unknownHeaderSize,
         "an info header of 108 bytes (only the 40-byte and the 12-byte OS/2 headers are read)"},
        {"124-byte header", [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 124; }); },
         BmpError::unknownHeaderSize,
         "an info header of 124 bytes (only the 40-byte and the 12-byte OS/2 headers are read)"},
        {"64-byte header", [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 64; }); },
         BmpError::unknownHeaderSize,
         "an info header of 64 bytes (only the 40-byte and the 12-byte OS/2 headers are read)"},
        {"file size past the end",
         [] { return with(sound24(), [](BmpFields& f) { f.fileSize = 14 + 40 + 16 + 1; }); }, BmpError::badFileSize,
         "the header gives the file size as 71 bytes, the file has 70"},
        {"two planes", [] { return with(sound24(), [](BmpFields& f) { f.planes = 2; }); }, BmpError::badPlanes,
         "2 colour planes, not 1"},
        {"0 bits", [] { return with(sound24(), [](BmpFields& f) { f.bitCount = 0; }); }, BmpError::badBitCount,
         "0 bits per pixel (1, 2, 4, 8, 16, 24 or 32 are read)"},
        {"3 bits", [] { return with(sound24(), [](BmpFields& f) { f.bitCount = 3; }); }, BmpError::badBitCount,
         "3 bits per pixel (1, 2, 4, 8, 16, 24 or 32 are read)"},
        {"64 bits", [] { return with(sound24(), [](BmpFields& f) { f.bitCount = 64; }); }, BmpError::badBitCount,
         "64 bits per pixel (1, 2, 4, 8, 16, 24 or 32 are read)"},
        {"RLE8 at 24 bits", [] { return with(sound24(), [](BmpFields& f) { f.compression = rle8; }); },
         BmpError::badCompression, "compression method 1 with 24 bits per pixel" + compressions},
        {"RLE4 at 8 bits", [] { return with(sound8(), [](BmpFields& f) { f.compression = rle4; }); },
         BmpError::badCompression, "compression method 2 with 8 bits per pixel" + compressions},
        {"bit fields at 8 bits", [] { return with(sound8(), [](BmpFields& f) { f.compression = bitFields; }); },
         BmpError::badCompression, "compression method 3 with 8 bits per pixel" + compressions},
        {"bit fields at 24 bits", [] { return with(sound24(), [](BmpFields& f) { f.compression = bitFields; }); },
         BmpError::badCompression, "compression method 3 with 24 bits per pixel" + compressions},
        {"JPEG", [] { return with(sound24(), [](BmpFields& f) { f.compression = 4; }); }, BmpError::badCompression,
         "compression method 4 with 24 bits per pixel" + compressions},
        {"alpha bit fields", [] { return with(sound24(), [](BmpFields& f) { f.compression = 6; }); },
         BmpError::badCompression, "compression method 6 with 24 bits per pixel" + compressions},
        {"width 0", [] { return with(sound24(), [](BmpFields& f) { f.width = 0; }); }, BmpError::badDimensions,
         "a picture of 0 by 2" + positiveWidth},
        {"width -2", [] { return with(sound24(), [](BmpFields& f) { f.width = -2; }); }, BmpError::badDimensions,
         "a picture of -2 by 2" + positiveWidth},
        {"height 0", [] { return with(sound24(), [](BmpFields& f) { f.height = 0; }); }, BmpError::badDimensions,
         "a picture of 2 by 0" + positiveWidth},
        {"top-down zero width", [] { return with(sound24(), [](BmpFields& f) { f.width = 0; f.height = -2; }); },
         BmpError::badDimensions, "a picture of 0 by -2" + positiveWidth},
        {"top-down RLE", [] { return with(sound8(), [](BmpFields& f) { f.compression = rle8; f.height = -2; }); },
         BmpError::topDownRle, "run-length data stored top row first, which BMP does not allow"},
        {"width 16385", [] { return with(sound24(), [](BmpFields& f) { f.width = 16385; }); }, BmpError::tooLarge,
         "a picture of 16,385 by 2" + overTheLimit},
        {"height -16385", [] { return with(sound24(), [](BmpFields& f) { f.height = -16385; }); },
         BmpError::tooLarge, "a picture of 2 by -16,385" + overTheLimit},
        {"core width 40000 (unsigned)",
         [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 12; f.width = 40000; }); },
         BmpError::tooLarge, "a picture of 40,000 by 2" + overTheLimit},
        {"16384 x 16384 is over the output limit",
         [] { return with(sound24(), [](BmpFields& f) { f.width = 16384; f.height = 16384; }); },
         BmpError::tooLarge, "a picture of 16,384 by 16,384" + overTheLimit},
        {"16384 x 5462 is just over the output limit",
         [] { return with(sound24(), [](BmpFields& f) { f.width = 16384; f.height = 5462; }); },
         BmpError::tooLarge, "a picture of 16,384 by 5,462" + overTheLimit},
        {"16384 x 5461 fits the limit but its bytes are missing",
         [] { return with(sound24(), [](BmpFields& f) { f.width = 16384; f.height = 5461; }); },
         BmpError::truncatedPixels,
         "pixel data runs past the end of the file (needs 268,419,072 bytes at offset 54, the file has 70)"},
        {"width INT32_MAX", [] { return with(sound24(), [](BmpFields& f) { f.width = INT32_MAX; }); },
         BmpError::tooLarge, "a picture of 2,147,483,647 by 2" + overTheLimit},
        {"height INT32_MIN", [] { return with(sound24(), [](BmpFields& f) { f.height = INT32_MIN; }); },
         BmpError::tooLarge, "a picture of 2 by -2,147,483,648" + overTheLimit},
        {"negative density", [] { return with(sound24(), [](BmpFields& f) { f.density[0] = -1; }); },
         BmpError::badDensity, "a density of -1 pixels per metre (0 to 1,000,000 make sense)"},
        {"huge density", [] { return with(sound24(), [](BmpFields& f) { f.density[1] = bmpMaxDensity + 1; }); },
         BmpError::badDensity, "a density of 1,000,001 pixels per metre (0 to 1,000,000 make sense)"},
        {"257 colours at 8 bits", [] { return with(sound8(), [](BmpFields& f) { f.colourCount = 257; }); },
         BmpError::badColourCount, "a colour table of 257 entries for 8 bits per pixel (at most 256)"},
        {"3 colours at 1 bit",
         [] { return with(sound8(), [](BmpFields& f) { f.bitCount = 1; f.colourCount = 3; }); },
         BmpError::badColourCount, "a colour table of 3 entries for 1 bit per pixel (at most 2)"},
        {"core table with no room",
         [] { return with(sound8(), [](BmpFields& f) { f.headerSize = 12; f.palette = {}; }); },
         BmpError::noRoomForColourTable, "no room for a colour table, which 8 bits per pixel needs"},
        {"table past the end of the file", [] { return with(sound8(), [](BmpFields& f) { f.colourCount = 200; }); },
         BmpError::paletteOutsideFile,
         "the colour table of 200 entries of 4 bytes runs past the end of the file (needs 800 bytes at offset 54, "
         "the file has 78)"},
        {"a count of 0 means a full table, past the end of the file",
         [] { return with(sound8(), [](BmpFields& f) { f.colourCount = 0; }); }, BmpError::fullPaletteOutsideFile,
         "a colour count of 0 means all 256 entries of 4 bytes, which run past the end of the file (needs "
         "1,024 bytes at offset 54, the file has 78)"},
        {"core table past the end of the file",
         [] {
             // With a 12-byte header the table's size comes from the gap before the pixels. The
             // headers end at 14 + 12 = 26, so an offset of 29 leaves room for one 3-byte entry.
             const Bytes file = with(sound8(), [](BmpFields& f) {
                 f.headerSize = 12;
                 f.palette = {};
                 f.dataOffset = 26 + 3;  // room for one entry
                 // A stated size larger than the shortened file would be refused as badFileSize
                 // before the table was looked at.
                 f.fileSize = 0;
             });
             // The file now ends exactly where the table should begin, so the reason asks for 3
             // bytes at offset 26 of a file of 26.
             return cut(file, 26);
         },
         BmpError::paletteOutsideFile,
         "the colour table of 1 entry of 3 bytes runs past the end of the file (needs 3 bytes at offset 26, the "
         "file has 26)"},
        {"data offset inside the info header",
         [] { return with(sound24(), [](BmpFields& f) { f.dataOffset = 20; }); }, BmpError::dataInsideHeaders,
         "the pixel data offset 20 lies inside the headers and colour table, which end at 54"},
        {"data offset inside the table",
         [] { return with(sound8(), [](BmpFields& f) { f.dataOffset = 14 + 40 + 8; }); },
         BmpError::dataInsideHeaders,
         "the pixel data offset 62 lies inside the headers and colour table, which end at 70"},
        {"data offset past the end",
         [] { return cut(with(sound24(), [](BmpFields& f) { f.dataOffset = 1000; f.fileSize = 0; }), 70); },
         BmpError::dataPastEnd, "the pixel data offset 1,000 lies past the end of the file (70 bytes)"},
        {"image size past the end", [] { return with(sound24(), [](BmpFields& f) { f.imageSize = 17; }); },
         BmpError::badImageSize,
         "the stated image size runs past the end of the file (needs 17 bytes at offset 54, the file has 70)"},
        {"zero mask", [] { return buildBmp(masked(16, {0, 0x3e0, 0x1f}, {})); }, BmpError::badMasks,
         "a bit-field mask that is zero, has gaps or is wider than the pixel (red 0x00000000, green 0x000003e0, "
         "blue 0x0000001f)"},
        {"mask with a hole", [] { return buildBmp(masked(16, {0x7c00, 0x3e0, 0x5}, {})); }, BmpError::badMasks,
         "a bit-field mask that is zero, has gaps or is wider than the pixel (red 0x00007c00, green 0x000003e0, "
         "blue 0x00000005)"},
        {"16-bit mask over bit 15", [] { return buildBmp(masked(16, {0x1f0000, 0x3e0, 0x1f}, {})); },
         BmpError::badMasks,
         "a bit-field mask that is zero, has gaps or is wider than the pixel (red 0x001f0000, green 0x000003e0, "
         "blue 0x0000001f)"},
        {"overlapping masks", [] { return buildBmp(masked(16, {0x7c00, 0x7e0, 0x1f}, {})); },
         BmpError::overlappingMasks,
         "bit-field masks that share bits (red 0x00007c00, green 0x000007e0, blue 0x0000001f)"},
        {"pixels cut short", [bigPicture] { return buildBmp(bigPicture); }, BmpError::truncatedPixels,
         "pixel data runs past the end of the file (needs 49,152 bytes at offset 54, the file has 1,000)"},
        {"last row's padding missing",
         [] { return cut(with(sound24(), [](BmpFields& f) { f.fileSize = 0; }), 14 + 40 + 15); },
         BmpError::truncatedPixels,
         "pixel data runs past the end of the file (needs 16 bytes at offset 54, the file has 69)"},
        {"index past the table", [] { return with(sound8(), [](BmpFields& f) { f.pixels[5] = 4; }); },
         BmpError::badPaletteIndex,
         "the pixel at row 1, column 1 names colour 4, past the end of the 4-colour table"},
        // Rows count in the file's order: here the second row stored is the bottom one.
        {"index past the table, top row first",
         [] { return with(sound8(), [](BmpFields& f) { f.height = -2; f.pixels[5] = 4; }); },
         BmpError::badPaletteIndex,
         "the pixel at row 1, column 1 names colour 4, past the end of the 4-colour table"},
        {"1-bit index past a one-colour table",
         [] {
             // Width and height stay 4 and 2 from the 8-bit picture, so at 1 bit a pixel each row
             // is still four bytes and the eight below fill both rows.
             return with(sound8(), [](BmpFields& f) {
                 f.bitCount = 1;
                 f.colourCount = 1;
                 f.palette = {0x123456};
                 // 0x10 is 0001 0000 and the highest bit is the leftmost pixel, so the first pixel
                 // that names colour 1 is at column 3. With one entry in the table, only colour 0
                 // exists.
                 f.pixels = {0x10, 0, 0, 0, 0, 0, 0, 0};
             });
         },
         BmpError::badPaletteIndex,
         "the pixel at row 0, column 3 names colour 1, past the end of the 1-colour table"},

        // Run-length data that is cut short, or that draws a colour the table lacks.
        {"data ends inside an absolute run", [] { return buildBmp(rlePicture(rle8, {0, 0, 0, 4, 1, 1})); },
         BmpError::rleCutInAbsoluteRun,
         "the data ends inside an absolute run of 4 pixels at row 1, column 0 (picture 4 by 3)"},
        {"an absolute run without its pad byte", [] { return buildBmp(rlePicture(rle8, {1, 1, 0, 3, 1, 2, 3})); },
         BmpError::rleCutInAbsoluteRun,
         "the data ends inside an absolute run of 3 pixels at row 0, column 1 (picture 4 by 3)"},
        {"RLE4 absolute run cut short", [] { return buildBmp(rlePicture(rle4, {0, 5, 0x12, 0x30})); },
         BmpError::rleCutInAbsoluteRun,
         "the data ends inside an absolute run of 5 pixels at row 0, column 0 (picture 4 by 3)"},
        {"data ends inside a move", [] { return buildBmp(rlePicture(rle8, {1, 1, 0, 2, 1})); },
         BmpError::rleCutInMove, "the data ends inside a move at row 0, column 1 (picture 4 by 3)"},
        {"no end of picture", [] { return buildBmp(rlePicture(rle8, {2, 1})); }, BmpError::rleWithoutEnd,
         "the data ends after 2 bytes at row 0, column 2, with no end-of-picture mark (picture 4 by 3)"},
        {"an odd byte after the last pair", [] { return buildBmp(rlePicture(rle8, {2, 1, 0})); },
         BmpError::rleWithoutEnd,
         "the data ends after 3 bytes at row 0, column 2, with no end-of-picture mark (picture 4 by 3)"},
        {"no end of picture after a move past the top", [] { return buildBmp(rlePicture(rle8, {0, 2, 5, 4})); },
         BmpError::rleWithoutEnd,
         "the data ends after 4 bytes at row 4, column 5, with no end-of-picture mark (picture 4 by 3)"},
        {"the image size ends the data first",
         [] { return with(rlePicture(rle8, {1, 1, 0, 1}), [](BmpFields& f) { f.imageSize = 2; }); },
         BmpError::rleWithoutEnd,
         "the data ends after 2 bytes at row 0, column 1, with no end-of-picture mark (picture 4 by 3)"},
        {"a run of a colour past the table", [] { return buildBmp(rlePicture(rle8, {0, 0, 1, 4, 0, 1})); },
         BmpError::badRunColour,
         "a run of 1 pixel at row 1, column 0 names colour 4, past the end of the 4-colour table (picture 4 by 3)"},
        {"an absolute run with a colour past the table",
         [] { return buildBmp(rlePicture(rle8, {0, 3, 1, 9, 1, 0, 0, 1})); }, BmpError::badAbsoluteRunColour,
         "an absolute run of 3 pixels at row 0, column 0 names colour 9, past the end of the 4-colour table "
         "(picture 4 by 3)"},
        {"an RLE4 run whose second nibble is past the table",
         [] { return buildBmp(rlePicture(rle4, {2, 0x1f, 0, 1})); }, BmpError::badRunColour,
         "a run of 2 pixels at row 0, column 0 names colour 15, past the end of the 4-colour table "
         "(picture 4 by 3)"},
        {"a run past the right edge whose one drawn pixel is past the table",
         [] { return buildBmp(rlePicture(rle4, {3, 0x11, 2, 0xf1, 0, 1})); }, BmpError::badRunColour,
         "a run of 2 pixels at row 0, column 3 names colour 15, past the end of the 4-colour table "
         "(picture 4 by 3)"},
        {"an RLE4 absolute run with a nibble past the table",
         [] { return buildBmp(rlePicture(rle4, {0, 3, 0x12, 0x50, 0, 1})); }, BmpError::badAbsoluteRunColour,
         "an absolute run of 3 pixels at row 0, column 0 names colour 5, past the end of the 4-colour table "
         "(picture 4 by 3)"},
    };
    // The checks do not stop the test, so one run shows every case that differs, each labelled
    // with its description.
    for (const RefusalCase& c : cases) {
        const Decoded d = decodeBytes(c.file());
        EXPECT_EQ(d.error, c.expected) << c.what;
        EXPECT_EQ(d.reason, c.reason) << c.what;
        EXPECT_FALSE(d.strayRecord) << c.what;
    }
}

// The table of errors, every row of it: a name of its own; a message that
// is the loader's silence for success and, for a refusal, one of the three
// that a decoder can give (opening a file is the file reading's, not the
// decoder's); and a reason of its own, whose every number is one that the
// decoder records.
TEST(BmpDecoder, EveryErrorHasANameAMessageAndAReasonItCanFill) {
    // Inserting into a set reports whether the value was new, which is how two errors that share a
    // name or a reason are caught.
    std::set<std::string> names, reasons;
    // The walk casts each number from 0 up to the count, so it relies on the errors being numbered
    // without gaps from 0 and on the count growing with them.
    for (int i = 0; i < bmpErrorCount; ++i) {
        const BmpError error = BmpError(i);
        const std::string name = bmpErrorName(error);
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        // A name has to be one word with no braces, so that it can stand as an identifier in a
        // line of output.
        EXPECT_EQ(name.find_first_of(" {}"), std::string::npos);
        EXPECT_TRUE(names.insert(name).second) << "a second error of this name";

        const BmpMessage message = bmpMessageFor(error);
        // The comparison works both ways: success must carry no message, and a refusal must carry
        // one.
        EXPECT_EQ(message == BmpMessage::none, error == BmpError::none);
        EXPECT_NE(message, BmpMessage::failedToOpen);

        // Only the error is set and the other fields keep their defaults. This shows that each
        // reason can be filled in, not that its numbers are right; the refusal cases above check
        // those.
        BmpFailure failure;
        failure.error = error;
        const std::string reason = bmpFailureReason(failure);
        // Success alone has an empty reason. That empty text also goes into the set below, so a
        // second error without a reason would fail twice.
        EXPECT_EQ(reason.empty(), error == BmpError::none);
        // A brace left in the text would mean a place in the reason's wording that was not filled.
        EXPECT_EQ(reason.find_first_of("{}"), std::string::npos) << reason;
        EXPECT_TRUE(reasons.insert(reason).second) << "the reason of another error: " << reason;
    }
    // One name is compared with its spelling. The loop would accept any distinct words, and no
    // case in the refusal table produces this error.
    EXPECT_STREQ(bmpErrorName(BmpError::outOfMemory), "outOfMemory");
}

TEST(BmpDecoder, TwentyFourBitTurnsBgrIntoRgbFromTheBottomLeft) {
    BmpFields f = sound24();
    // The padding holds 0xee, a value no pixel uses, so a padding byte copied into the output
    // would be seen. The first stored pixel, 10 20 30, must come out as 30 20 10.
    f.pixels = {10, 20, 30, 40, 50, 60, 0xee, 0xee,  // bottom row, then padding
                70, 80, 90, 100, 110, 120, 0xee, 0xee};
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.height, 2);
    EXPECT_EQ(d.pixels, rgb({30, 20, 10, 60, 50, 40, 90, 80, 70, 120, 110, 100}));
}

TEST(BmpDecoder, RowsArePackedWithoutTheFilesPadding) {
    // These widths make rows of 12, 15, 18 and 21 bytes, which need 0, 1, 2 and 3 bytes of
    // padding: every amount there can be.
    for (int32_t width : {4, 5, 6, 7}) {
        // Adding 3 before the division rounds up to a multiple of four: for width 5, 15 + 3 = 18,
        // 18 / 4 = 4, and 4 * 4 = 16.
        const std::size_t stored = (std::size_t(width) * 3 + 3) / 4 * 4;  // 12, 16, 20, 24
        BmpFields f;
        f.width = width;
        f.height = 3;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                // The tag gives the row and column, and no two pixels share one while the width
                // stays below 16. It fills all three channels, so this test looks at position
                // alone and not at channel order.
                const unsigned char tag = (unsigned char)(16 * y + x);
                f.pixels.insert(f.pixels.end(), {tag, tag, tag});
            }
            // Growing the buffer to the end of row y adds just that row's padding, filled with
            // 0xee.
            f.pixels.resize(stored * std::size_t(y + 1), 0xee);
        }
        const Decoded d = decodeBytes(buildBmp(f));
        ASSERT_EQ(d.error, BmpError::none) << width;
        // The size is required here because the loop below indexes the pixels without a check of
        // its own.
        ASSERT_EQ(d.pixels.size(), std::size_t(width) * 3 * 3) << width;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(d.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3], 16 * y + x) << width << " " << x << "," << y;
    }
}

TEST(BmpDecoder, TopDownRowsArriveBottomRowFirst) {
    BmpFields f = sound24();
    // A negative height means the rows are stored top first. The decoder reports the height as
    // positive and turns the rows round, so callers get one order whichever way the file was
    // written.
    f.height = -2;
    f.pixels = {1, 1, 1, 1, 1, 1, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0};  // top row first
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    EXPECT_EQ(d.height, 2);
    // The 2s were stored second, as the bottom row, and so come first.
    EXPECT_EQ(d.pixels, rgb({2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}));
}

TEST(BmpDecoder, ColourTablesResolveEveryIndex) {
    struct Case {
        uint16_t bits;
        // A count of 0 stands for a full table of 2 to the power of the bit depth: 2 colours at 1
        // bit, 256 at 8.
        uint32_t colourCount;
        // Pixels are packed from the highest bits down. 0xa8 is 1010 1000 and gives 1, 0, 1, 0, 1;
        // at 2 bits 0x1b is 00 01 10 11 and gives 0, 1, 2, 3, with the fifth pixel in the top of
        // the next byte. Each row is filled up to a multiple of four bytes.
        Bytes row;                  // one stored row of a 5-pixel picture
        std::vector<int> indices;   // what it holds, left to right
    } cases[] = {
        {1, 2, {0xa8, 0, 0, 0}, {1, 0, 1, 0, 1}},
        {1, 0, {0x50, 0, 0, 0}, {0, 1, 0, 1, 0}},  // count 0: two colours
        {2, 4, {0x1b, 0xc0, 0, 0}, {0, 1, 2, 3, 3}},
        {4, 16, {0x1f, 0x2e, 0x30, 0}, {1, 15, 2, 14, 3}},
        {8, 0, {7, 200, 255, 0, 1, 0, 0, 0}, {7, 200, 255, 0, 1}},
    };
    for (const Case& c : cases) {
        BmpFields f;
        f.width = 5;
        f.bitCount = c.bits;
        f.colourCount = c.colourCount;
        const uint32_t entries = c.colourCount ? c.colourCount : 1u << c.bits;
        // Each entry has its own value in every channel, so a wrong index or swapped channels
        // cannot pass by chance. Entry 7, for example, is red 7, green 248, blue 93.
        for (uint32_t i = 0; i < entries; ++i) f.palette.push_back(i << 16 | (255 - i) << 8 | (i ^ 0x5a));
        f.pixels = c.row;
        const Decoded d = decodeBytes(buildBmp(f));
        ASSERT_EQ(d.error, BmpError::none) << c.bits;
        Bytes expected;
        for (int i : c.indices) expected.insert(expected.end(), {(unsigned char)i, (unsigned char)(255 - i),
                                                                 (unsigned char)(i ^ 0x5a)});
        EXPECT_EQ(d.pixels, expected) << c.bits << " bits";
    }
}

TEST(BmpDecoder, CoreHeaderHasThreeByteEntriesAndATableSizedByTheOffset) {
    BmpFields f;
    f.headerSize = 12;
    f.width = 3;
    f.bitCount = 8;
    // A core header states no colour count. Two entries of three bytes put the pixels at 26 + 6 =
    // 32, and it is from that gap that the decoder learns the table has two colours.
    f.palette = {0x102030, 0x405060};  // only two entries before the pixels
    // Three indices make the row and the fourth byte is padding.
    f.pixels = {1, 0, 1, 0};
    f.fileSize = 0;  // some writers leave it out
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    EXPECT_EQ(d.pixels, rgb({0x40, 0x50, 0x60, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));

    // Index 2 would be valid in a full 8-bit table. Its refusal shows that the size really is
    // taken from the offset.
    f.pixels = {2, 0, 0, 0};  // past the two entries
    EXPECT_EQ(decodeBytes(buildBmp(f)).error, BmpError::badPaletteIndex);
}

TEST(BmpDecoder, DefaultAndBitFieldChannels) {
    struct Case {
        const char* what;
        BmpFields file;
        Bytes expected;
    };
    // This is the counterpart of masked() with no compression set, so the decoder has to use its
    // own default channels for the depth.
    auto plain = [](uint16_t bits, Bytes pixel) {
        BmpFields f;
        f.bitCount = bits;
        pixel.resize(4, 0);
        f.pixels = pixel;
        return f;
    };
    // Stored bytes are low byte first. 0x21, 0x04 is 0x0421, a 1 in each 5-bit channel, and 1
    // widens to 8. For 5-6-5, 0x20, 0x40 is 0x4020: red is 8, which widens to 64 + 2 = 66, green
    // is 1, which widens to 4, and blue is 0.
    const Case cases[] = {
        {"16-bit 5-5-5 white", plain(16, {0xff, 0x7f}), {255, 255, 255}},
        {"16-bit 5-5-5 ignores the top bit", plain(16, {0x00, 0xfc}), {255, 0, 0}},
        {"16-bit 5-5-5 ones", plain(16, {0x21, 0x04}), {8, 8, 8}},
        {"16-bit 5-6-5", masked(16, {0xf800, 0x07e0, 0x001f}, {0x20, 0x40}), {66, 4, 0}},
        {"32-bit x8-8-8 ignores the fourth byte", plain(32, {1, 2, 3, 4}), {3, 2, 1}},
        {"32-bit bit fields pick any byte", masked(32, {0xff, 0xff000000, 0xff00}, {1, 2, 3, 4}), {1, 4, 2}},
    };
    for (const Case& c : cases) {
        const Decoded d = decodeBytes(buildBmp(c.file));
        ASSERT_EQ(d.error, BmpError::none) << c.what;
        EXPECT_EQ(d.pixels, c.expected) << c.what;
    }
}

TEST(BmpDecoder, ChannelsAreWidenedByRepeatingTheirBits) {
    // Red is an n-bit field at the top of a 32-bit pixel; green and blue are
    // plain bytes below it.
    struct Case {
        // The field's width in bits must stay between 1 and 16: green and blue take the low 16
        // bits, and a width of 0 would shift a 32-bit value by 32, which C++ leaves undefined.
        unsigned width;
        uint32_t value;
        // The bits are repeated until eight are filled: the 3-bit value 5 is 101, which becomes
        // 10110110, or 182. A field wider than eight bits keeps its top eight, so the 10-bit value
        // 3 gives 0. The largest value thus reaches 255 at any width.
        unsigned char expected;
    } cases[] = {
        {1, 1, 255}, {2, 1, 85},   {2, 2, 170},  {3, 1, 36},  {3, 5, 182},    {4, 1, 17},
        {4, 9, 153}, {5, 1, 8},    {5, 16, 132}, {5, 31, 255}, {6, 1, 4},     {6, 32, 130},
        {7, 1, 2},   {7, 64, 129}, {8, 200, 200}, {10, 0x3ff, 255}, {10, 0x200, 128}, {10, 3, 0},
        {16, 0x8000, 128}, {16, 0x01ff, 1},
    };
    for (const Case& c : cases) {
        // For width 5 this is 31 shifted up by 27, or 0xf8000000.
        const uint32_t mask = ((1u << c.width) - 1) << (32 - c.width);
        const uint32_t pixel = c.value << (32 - c.width) | 0x0000a0b0;
        // The pixel is written low byte first, as the file stores it; each cast keeps the lowest
        // eight bits.
        const Bytes stored = {(unsigned char)pixel, (unsigned char)(pixel >> 8), (unsigned char)(pixel >> 16),
                              (unsigned char)(pixel >> 24)};
        const Decoded d = decodeBytes(buildBmp(masked(32, {mask, 0xff00, 0x00ff}, stored)));
        ASSERT_EQ(d.error, BmpError::none) << c.width;
        // Green and blue must come through unchanged, which shows that the red field did not spill
        // into them.
        EXPECT_EQ(d.pixels, rgb({c.expected, 0xa0, 0xb0})) << c.width << "-bit value " << c.value;
    }
}

TEST(BmpDecoder, SidesOfTheLimitAreAccepted) {
    BmpFields f;
    f.width = bmpMaxSide;
    // A row at the widest side takes 49,152 bytes, already a multiple of four, so the bytes stored
    // and the bytes expected are the same and need no padding.
    f.pixels = Bytes(std::size_t(bmpMaxSide) * 3, 7);
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    EXPECT_EQ(d.width, bmpMaxSide);
    EXPECT_EQ(d.pixels, Bytes(std::size_t(bmpMaxSide) * 3, 7));
}

// Turns colour indices into the bytes the decoder should give, from the same four colours as
// rlePicture(). The indices are not checked, so they must be 0 to 3.
Bytes colours(std::initializer_list<int> indices) {
    const unsigned char table[4][3] = {{0x0a, 0x0b, 0x0c}, {0x11, 0x11, 0x11}, {0x22, 0x22, 0x22}, {0x33, 0x33, 0x33}};
    Bytes out;
    for (int i : indices) out.insert(out.end(), table[i], table[i] + 3);
    return out;
}

// What a run-length file draws, pixel by pixel: whatever would land outside
// the picture is dropped, and pixels that are never drawn keep colour 0.
// Each expected picture is 4 by 3 colour indices, bottom row first.
TEST(BmpDecoder, RunLengthDataDrawsWhatLandsInsideThePicture) {
    struct Case {
        const char* what;
        uint32_t compression;
        // The data is read in pairs: a count and a colour, or a 0 and then 0 for end of line, 1
        // for end of picture, 2 for a move with its two distances, and 3 or more for an absolute
        // run of that many pixels, padded to an even number of bytes. In RLE4 one byte holds two
        // colours, so 3, 0x12 draws 1, 2, 1.
        Bytes stream;
        // A run past the right edge does not wrap: 5, 2 draws four pixels and drops the fifth, and
        // the next row starts only at an end of line. A colour past the table is an error only if
        // its pixel is drawn, so here such colours appear in dropped pixels and in the refusal
        // table in drawn ones.
        std::initializer_list<int> expected;
    } cases[] = {
        {"runs, an absolute run, a move and skipped pixels", rle8,
         {0x01, 0x02,                          // one pixel of colour 2
          0x00, 0x03, 0x01, 0x02, 0x03, 0x00,  // absolute 1, 2, 3 and its pad byte
          0x00, 0x00,                          // end of line: the row is full
          0x00, 0x02, 0x01, 0x01,              // move right 1, up 1: row 1 is skipped
          0x02, 0x03,                          // two pixels of colour 3
          0x00, 0x01},                         // end of picture
         {2, 1, 2, 3, 0, 0, 0, 0, 0, 3, 3, 0}},
        {"RLE4 alternates nibbles; an absolute run of 3 takes 2 bytes", rle4,
         {0x03, 0x12, 0x00, 0x00, 0x00, 0x03, 0x31, 0x20, 0x01, 0x30, 0x00, 0x01},
         {1, 2, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0}},
        {"a run that ends at the right edge", rle8, {4, 1, 0, 1}, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a run one pixel past the right edge", rle8, {5, 2, 0, 0, 1, 3, 0, 1},
         {2, 2, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"rows padded past the right edge, as encoders write them", rle8,
         {3, 1, 5, 2, 0, 0, 2, 3, 2, 1, 4, 2, 0, 0, 0, 1}, {1, 1, 1, 2, 3, 3, 1, 1, 0, 0, 0, 0}},
        {"an absolute run past the right edge", rle8, {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 1, 2, 0, 1},
         {1, 1, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"a run that starts at the right edge", rle8, {4, 1, 2, 2, 0, 0, 1, 3, 0, 1},
         {1, 1, 1, 1, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"a move to the right edge, then a run", rle8, {0, 2, 4, 0, 1, 2, 0, 0, 1, 3, 0, 1},
         {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"a move that lands on the top row", rle8, {0, 2, 1, 2, 2, 3, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0}},
        {"a move that lands on the row just past the top, then the end", rle8,
         {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 2, 0, 1, 0, 1}, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
        {"a move two rows past the top, then the end", rle8, {4, 1, 0, 2, 0, 4, 0, 1},
         {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a run and ends of line above the top row", rle8, {0, 2, 0, 2, 2, 1, 0, 0, 3, 2, 0, 0, 0, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
        {"an absolute run above the top row", rle8, {4, 1, 0, 2, 0, 3, 0, 3, 1, 2, 3, 0, 0, 1},
         {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"colours past the table only in pixels that are dropped", rle8,
         {4, 1, 2, 9, 0, 3, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 1, 7, 0, 1}, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an RLE4 run past the right edge keeps alternating", rle4, {5, 0x12, 0, 0, 3, 0x30, 0, 1},
         {1, 2, 1, 2, 3, 0, 3, 0, 0, 0, 0, 0}},
        {"an RLE4 absolute run past the right edge", rle4, {0, 5, 0x12, 0x31, 0x20, 0, 0, 1},
         {1, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an RLE4 absolute run that ends at the right edge", rle4, {1, 0, 0, 3, 0x12, 0x30, 0, 1},
         {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an RLE4 nibble past the table in a dropped pixel", rle4, {3, 0x11, 2, 0x1f, 0, 1},
         {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Decoded d = decodeBytes(buildBmp(rlePicture(c.compression, c.stream)));
        // The reason is printed as well, since it names the row and column where the decoder gave
        // up.
        ASSERT_EQ(d.error, BmpError::none) << c.what << ": " << d.reason;
        EXPECT_EQ(d.pixels, colours(c.expected)) << c.what;
    }
}

// The inputs the fuzzer keeps: each decodes or is refused without harm.
TEST(BmpFuzzCorpus, EveryEntryIsDecodedOrRefusedCleanly) {
    const std::filesystem::path dir = BUMPMAP_SOURCE_DIR "/fuzz/corpus";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
    // A directory is listed in no fixed order, so sorting makes the entries run in the same order
    // each time.
    std::sort(files.begin(), files.end());
    // With no entries the loop would check nothing and the test would still pass.
    ASSERT_FALSE(files.empty()) << dir;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The file is opened as binary so that no byte is translated on the way in, and the braces
        // keep this line from being read as a function declaration.
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const Decoded d = decodeBytes(bytes);
        EXPECT_FALSE(d.strayRecord) << file;
        // No particular answer is expected of an entry. An accepted picture must still have
        // positive sides, even one whose stored height is negative.
        if (d.error == BmpError::none) {
            EXPECT_GT(d.width, 0) << file;
            EXPECT_GT(d.height, 0) << file;
        }
    }
}

// A reader may stop at bmpUsefulBytes: for every kept input, and for each
// with bytes after its end, the decoder answers the same for those first
// bytes as for the whole.
TEST(BmpFuzzCorpus, TheDecoderAnswersTheSameForItsUsefulBytesAsForTheWholeFile) {
    const std::filesystem::path dir = BUMPMAP_SOURCE_DIR "/fuzz/corpus";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Bytes trailed = file;
        // The extra bytes stand for whatever may follow a picture in a file. They are not zero, so
        // a decoder that read into them would be likely to answer differently.
        trailed.resize(file.size() + 4096, 0x5a);
        for (const Bytes& bytes : {file, trailed}) {
            SCOPED_TRACE(entry.path().filename().string() + (bytes.size() > file.size() ? ", trailed" : ""));
            // The count is worked out from the start of the file alone, at most bmpHeaderBytes of
            // it, so a reader can learn how far to read before it has read the pixels.
            const uint64_t useful = bmpUsefulBytes(bytes.data(), std::min(bytes.size(), bmpHeaderBytes));
            ASSERT_LE(useful, bmpMaxFileBytes);
            // The useful count may be larger than the file, for example when the pixels are cut
            // short, so it is limited to the bytes that exist before it becomes an iterator.
            const Bytes first(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min<uint64_t>(useful, bytes.size())));
            const Decoded whole = decodeBytes(bytes), part = decodeBytes(first);
            EXPECT_EQ(part.error, whole.error);
            // Some reasons quote the size of the file. For those refusals the answers agree only
            // if the shortened input still has the size that was quoted.
            EXPECT_EQ(part.reason, whole.reason);
            // Comparing first and checking the result keeps a mismatch from printing the pixel
            // data; the trace already names the entry.
            EXPECT_TRUE(part.pixels == whole.pixels);
        }
    }
}

}  // namespace
