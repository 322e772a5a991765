// The decoder on small files built here, one rule at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/bmp_decoder.h"
#include "tests/support/bmp_builder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The numbers stored in the compression field of the info header.
constexpr uint32_t rle8 = 1, rle4 = 2, bitFields = 3;

// A sound 2x2 24-bit picture: rows of 6 bytes plus 2 of padding.
BmpFields sound24() {
    BmpFields f;
    f.width = 2;
    f.height = 2;
    f.pixels = Bytes(16, 0x40);
    return f;
}

// A sound 4x2 8-bit picture with a table of four colours.
BmpFields sound8() {
    BmpFields f;
    f.width = 4;
    f.height = 2;
    f.bitCount = 8;
    f.palette = {0x000000, 0x111111, 0x222222, 0x333333};
    f.colourCount = 4;
    // Four 8-bit pixels fill a row of 4 bytes, so there is no padding. With the 54 bytes of
    // headers and 16 bytes of table the file comes to 78 bytes.
    f.pixels = Bytes(8, 1);
    return f;
}

// A 1x1 picture read through bit-field masks.
BmpFields masked(uint16_t bits, std::vector<uint32_t> masks, Bytes pixel) {
    BmpFields f;
    f.bitCount = bits;
    f.compression = bitFields;
    f.masks = std::move(masks);
    // File rows are padded to a multiple of 4 bytes. A 16-bit pixel fills two of them, and an
    // empty `pixel` becomes four zero bytes, which is enough for cases that are about the masks
    // alone.
    pixel.resize(4, 0);
    f.pixels = pixel;
    return f;
}

Bytes rgb(std::initializer_list<unsigned char> values) { return Bytes(values); }

// The file is a function, so its bytes are built when the loop reaches the case and dropped after
// it.
struct RefusalCase {
    const char* what;
    std::function<Bytes()> file;
    BmpError expected;
};

// Takes the picture by value, changes that copy and builds the file, so a case spells out just the
// field it breaks.
Bytes with(BmpFields f, const std::function<void(BmpFields&)>& change) {
    change(f);
    return buildBmp(f);
}

// Shortens a finished file without touching its header fields. `size` must not exceed the length,
// as resize would then add zero bytes instead.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Some files break more than one rule, so the table also fixes which reason wins. A width of 16385
// with 16 bytes of pixels must give tooLarge, not truncatedPixels: the size is judged before the
// pixel data. The output limit is 256 MiB, or 268,435,456 bytes. 16384 x 5462 x 3 is 268,468,224
// and over it, while 5461 rows give 268,419,072 and pass on to the check for missing bytes. The
// core width of 40000 would be -25536 as a signed 16-bit number and fail as badDimensions instead.
TEST(BmpDecoderTest, RefusesEachBrokenRuleWithItsReason) {
    const RefusalCase cases[] = {
        {"empty buffer", [] { return Bytes(); }, BmpError::emptyFile},
        {"one byte", [] { return Bytes{'B'}; }, BmpError::truncatedHeader},
        {"ends in the file header", [] { return cut(buildBmp(sound24()), 10); }, BmpError::truncatedHeader},
        {"ends in the info header", [] { return cut(buildBmp(sound24()), 30); }, BmpError::truncatedHeader},
        {"ends in the masks",
         [] { return cut(buildBmp(masked(16, {0x7c00, 0x3e0, 0x1f}, {})), 60); }, BmpError::truncatedHeader},
        {"magic BA", [] { return with(sound24(), [](BmpFields& f) { f.magic[1] = 'A'; }); }, BmpError::badMagic},
        {"108-byte header", [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 108; }); },
         BmpError::unknownHeaderSize},
        {"124-byte header", [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 124; }); },
         BmpError::unknownHeaderSize},
        {"64-byte header", [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 64; }); },
         BmpError::unknownHeaderSize},
        {"file size past the end",
         [] { return with(sound24(), [](BmpFields& f) { f.fileSize = 14 + 40 + 16 + 1; }); }, BmpError::badFileSize},
        {"two planes", [] { return with(sound24(), [](BmpFields& f) { f.planes = 2; }); }, BmpError::badPlanes},
        {"0 bits", [] { return with(sound24(), [](BmpFields& f) { f.bitCount = 0; }); }, BmpError::badBitCount},
        {"3 bits", [] { return with(sound24(), [](BmpFields& f) { f.bitCount = 3; }); }, BmpError::badBitCount},
        {"64 bits", [] { return with(sound24(), [](BmpFields& f) { f.bitCount = 64; }); }, BmpError::badBitCount},
        {"RLE8 at 24 bits", [] { return with(sound24(), [](BmpFields& f) { f.compression = rle8; }); },
         BmpError::badCompression},
        {"RLE4 at 8 bits", [] { return with(sound8(), [](BmpFields& f) { f.compression = rle4; }); },
         BmpError::badCompression},
        {"bit fields at 8 bits", [] { return with(sound8(), [](BmpFields& f) { f.compression = bitFields; }); },
         BmpError::badCompression},
        {"bit fields at 24 bits", [] { return with(sound24(), [](BmpFields& f) { f.compression = bitFields; }); },
         BmpError::badCompression},
        {"JPEG", [] { return with(sound24(), [](BmpFields& f) { f.compression = 4; }); }, BmpError::badCompression},
        {"alpha bit fields", [] { return with(sound24(), [](BmpFields& f) { f.compression = 6; }); },
         BmpError::badCompression},
        {"width 0", [] { return with(sound24(), [](BmpFields& f) { f.width = 0; }); }, BmpError::badDimensions},
        {"width -2", [] { return with(sound24(), [](BmpFields& f) { f.width = -2; }); }, BmpError::badDimensions},
        {"height 0", [] { return with(sound24(), [](BmpFields& f) { f.height = 0; }); }, BmpError::badDimensions},
        {"top-down RLE", [] { return with(sound8(), [](BmpFields& f) { f.compression = rle8; f.height = -2; }); },
         BmpError::topDownRle},
        {"width 16385", [] { return with(sound24(), [](BmpFields& f) { f.width = 16385; }); }, BmpError::tooLarge},
        {"height -16385", [] { return with(sound24(), [](BmpFields& f) { f.height = -16385; }); },
         BmpError::tooLarge},
        {"core width 40000 (unsigned)",
         [] { return with(sound24(), [](BmpFields& f) { f.headerSize = 12; f.width = 40000; }); },
         BmpError::tooLarge},
        {"16384 x 16384 is over the output limit",
         [] { return with(sound24(), [](BmpFields& f) { f.width = 16384; f.height = 16384; }); },
         BmpError::tooLarge},
        {"16384 x 5462 is just over the output limit",
         [] { return with(sound24(), [](BmpFields& f) { f.width = 16384; f.height = 5462; }); },
         BmpError::tooLarge},
        {"16384 x 5461 fits the limit but its bytes are missing",
         [] { return with(sound24(), [](BmpFields& f) { f.width = 16384; f.height = 5461; }); },
         BmpError::truncatedPixels},
        {"width INT32_MAX", [] { return with(sound24(), [](BmpFields& f) { f.width = INT32_MAX; }); },
         BmpError::tooLarge},
        {"height INT32_MIN", [] { return with(sound24(), [](BmpFields& f) { f.height = INT32_MIN; }); },
         BmpError::tooLarge},
        {"negative density", [] { return with(sound24(), [](BmpFields& f) { f.density[0] = -1; }); },
         BmpError::badDensity},
        {"huge density", [] { return with(sound24(), [](BmpFields& f) { f.density[1] = bmpMaxDensity + 1; }); },
         BmpError::badDensity},
        {"257 colours at 8 bits", [] { return with(sound8(), [](BmpFields& f) { f.colourCount = 257; }); },
         BmpError::badColourCount},
        {"3 colours at 1 bit",
         [] { return with(sound8(), [](BmpFields& f) { f.bitCount = 1; f.colourCount = 3; }); },
         BmpError::badColourCount},
        {"core table with no room",
         [] { return with(sound8(), [](BmpFields& f) { f.headerSize = 12; f.palette = {}; }); },
         BmpError::badColourCount},
        {"table past the end of the file",
         [] {
             // The count claims 256 entries, which is 1,024 bytes from offset 54, but the file
             // holds just the four entries of sound8 there.
             return with(sound8(), [](BmpFields& f) { f.colourCount = 256; f.pixels = {}; f.dataOffset = 0; });
         },
         BmpError::paletteOutsideFile},
        {"data offset inside the info header",
         [] { return with(sound24(), [](BmpFields& f) { f.dataOffset = 20; }); }, BmpError::badDataOffset},
        {"data offset inside the table",
         [] { return with(sound8(), [](BmpFields& f) { f.dataOffset = 14 + 40 + 8; }); }, BmpError::badDataOffset},
        {"data offset past the end",
         [] { return cut(with(sound24(), [](BmpFields& f) { f.dataOffset = 1000; f.fileSize = 0; }), 70); },
         BmpError::badDataOffset},
        {"image size past the end", [] { return with(sound24(), [](BmpFields& f) { f.imageSize = 17; }); },
         BmpError::badImageSize},
        {"zero mask", [] { return buildBmp(masked(16, {0, 0x3e0, 0x1f}, {})); }, BmpError::badMasks},
        {"mask with a hole", [] { return buildBmp(masked(16, {0x7c00, 0x3e0, 0x5}, {})); }, BmpError::badMasks},
        {"16-bit mask over bit 15",
         [] { return buildBmp(masked(16, {0x1f0000, 0x3e0, 0x1f}, {})); }, BmpError::badMasks},
        {"overlapping masks",
         [] { return buildBmp(masked(16, {0x7c00, 0x7e0, 0x1f}, {})); }, BmpError::overlappingMasks},
        {"last row's padding missing",
         [] { return cut(with(sound24(), [](BmpFields& f) { f.fileSize = 0; }), 14 + 40 + 15); },
         BmpError::truncatedPixels},
        {"index past the table", [] { return with(sound8(), [](BmpFields& f) { f.pixels[5] = 4; }); },
         BmpError::badPaletteIndex},
        {"1-bit index past a one-colour table",
         [] {
             // The byte 0x10 is 0001 0000 in binary, so the fourth pixel of the first stored row
             // has index 1, while a table of one colour allows index 0 alone.
             return with(sound8(), [](BmpFields& f) {
                 f.bitCount = 1;
                 f.colourCount = 1;
                 f.palette = {0x123456};
                 f.pixels = {0x10, 0, 0, 0, 0, 0, 0, 0};
             });
         },
         BmpError::badPaletteIndex},
    };
    // The expectations are non-fatal, so one wrong reason does not hide the results of the cases
    // after it.
    for (const RefusalCase& c : cases) {
        const Decoded d = decodeBytes(c.file());
        EXPECT_EQ(d.error, c.expected) << c.what;
        EXPECT_FALSE(d.strayRecord) << c.what;
    }
}

TEST(BmpDecoderTest, ErrorsMapToTheFourMessages) {
    // Walks the enum by number, which relies on its values being contiguous, with `none` just
    // before the first error and `outOfMemory` last. An error added after outOfMemory would not be
    // visited until this bound is moved.
    for (int i = int(BmpError::none) + 1; i <= int(BmpError::outOfMemory); ++i) {
        const BmpError error = BmpError(i);
        // Errors that are not singled out below are expected to give the general conversion
        // message. A new error with another message therefore needs a line here as well.
        BmpMessage expected = BmpMessage::conversionError;
        if (error == BmpError::emptyFile || error == BmpError::cannotRead ||
            error == BmpError::notRegularFile)
            expected = BmpMessage::failedToOpen;
        if (error == BmpError::unknownHeaderSize) expected = BmpMessage::unknownFormat;
        if (error == BmpError::outOfMemory) expected = BmpMessage::outOfMemory;
        EXPECT_EQ(bmpMessageFor(error), expected) << bmpErrorName(error);
        // An error must have a name and a reason of its own: the text "unknown" counts as a
        // failure in both places.
        EXPECT_STRNE(bmpErrorName(error), "unknown") << i;
        // Every error has a reason, even with no bytes to read numbers from.
        const std::string reason = bmpFailureReason(error, nullptr, 0);
        EXPECT_FALSE(reason.empty() || reason == "unknown") << bmpErrorName(error);
    }
    // The loop starts one past `none`, so success is checked separately.
    EXPECT_EQ(bmpMessageFor(BmpError::none), BmpMessage::none);
}

// The reason read back from the refused bytes names the numbers a user needs
// to see what is wrong with the file.
TEST(BmpDecoderTest, ReasonsGiveTheNumbersThatMatter) {
    // A row of 128 pixels takes 384 bytes and needs no padding, so 128 rows need 49,152 bytes.
    // After 54 bytes of headers just 946 are supplied, which makes the file 1,000 bytes long.
    // Those are the numbers in the first reason below.
    BmpFields bigPicture;
    bigPicture.width = 128;
    bigPicture.height = 128;
    bigPicture.pixels = Bytes(1000 - 54, 0);
    // The expected texts are compared whole, so wording and thousands separators are part of the
    // check. In the table case, 200 entries of 4 bytes make the 800, and the 78 is the length of
    // the sound8 file. The overlapping masks share bit 10: 0x7c00 and 0x07e0 both contain 0x0400.
    const struct {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"pixels cut short", buildBmp(bigPicture),
         "pixel data runs past the end of the file (needs 49,152 bytes at offset 54, the file has 1,000)"},
        {"124-byte header", with(sound24(), [](BmpFields& f) { f.headerSize = 124; }),
         "an info header of 124 bytes (only the 40-byte and the 12-byte OS/2 headers are read)"},
        {"3 bits", with(sound24(), [](BmpFields& f) { f.bitCount = 3; }),
         "3 bits per pixel (1, 2, 4, 8, 16, 24 or 32 are read)"},
        {"table past the end", with(sound8(), [](BmpFields& f) { f.colourCount = 200; }),
         "the colour table runs past the end of the file (needs 800 bytes at offset 54, the file has 78)"},
        {"overlapping masks", buildBmp(masked(16, {0x7c00, 0x7e0, 0x1f}, {})),
         "bit-field masks that share bits (red 0x00007c00, green 0x000007e0, blue 0x0000001f)"},
        {"top-down zero width", with(sound24(), [](BmpFields& f) { f.width = 0; f.height = -2; }),
         "a picture of 0 by -2 pixels (the width must be positive, the height not zero)"},
        {"over the side limit", with(sound24(), [](BmpFields& f) { f.width = 20000; }),
         "a picture of 20,000 by 2 pixels is over the limit (16,384 pixels a side, 256 MiB of pixels)"},
    };
    for (const auto& c : cases) {
        ImageRecord* image = nullptr;
        const BmpError error = decodeDibImage(c.file.data(), c.file.size(), &image);
        // A case that decoded after all stops the test here, because there would be no failure
        // reason to compare.
        ASSERT_NE(error, BmpError::none) << c.what;
        // The reason is worked out again from the error and the file bytes, so both calls must be
        // given the same buffer.
        EXPECT_EQ(bmpFailureReason(error, c.file.data(), c.file.size()), c.reason) << c.what;
    }
}

TEST(BmpDecoderTest, TwentyFourBitTurnsBgrIntoRgbFromTheBottomLeft) {
    BmpFields f = sound24();
    f.pixels = {10, 20, 30, 40, 50, 60, 0xee, 0xee,  // bottom row, then padding
                70, 80, 90, 100, 110, 120, 0xee, 0xee};
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.height, 2);
    // A positive height means that the file stores its bottom row first, and the decoded pixels
    // start at the bottom too. The rows thus keep their order, and just the bytes within a pixel
    // are swapped: 10, 20, 30 becomes 30, 20, 10. The 0xee padding must not appear.
    EXPECT_EQ(d.pixels, rgb({30, 20, 10, 60, 50, 40, 90, 80, 70, 120, 110, 100}));
}

TEST(BmpDecoderTest, RowsArePackedWithoutTheFilesPadding) {
    // The four widths cover each possible amount of padding: rows of 12, 15, 18 and 21 bytes are
    // followed by 0, 1, 2 and 3 bytes.
    for (int32_t width : {4, 5, 6, 7}) {
        const std::size_t stored = (std::size_t(width) * 3 + 3) / 4 * 4;  // 12, 16, 20, 24
        BmpFields f;
        f.width = width;
        f.height = 3;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                // A row has at most 7 pixels, so 16 * y + x is different for each pixel. Its three
                // bytes are equal, so this test does not depend on the channel order.
                const unsigned char tag = (unsigned char)(16 * y + x);
                f.pixels.insert(f.pixels.end(), {tag, tag, tag});
            }
            // Fills up the current row with 0xee. The new size is counted from the start of the
            // buffer, hence y + 1 rows.
            f.pixels.resize(stored * (y + 1), 0xee);
        }
        const Decoded d = decodeBytes(buildBmp(f));
        ASSERT_EQ(d.error, BmpError::none) << width;
        // Fatal, because the loop below indexes the pixels by this size.
        ASSERT_EQ(d.pixels.size(), std::size_t(width) * 3 * 3) << width;
        // Rows are looked up at width * 3 bytes apart. At width 5 the second row must begin at
        // byte 15, although it begins at byte 16 of the stored pixels; a padding byte left in
        // would shift it.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(d.pixels[(std::size_t(y) * width + x) * 3], 16 * y + x) << width << " " << x << "," << y;
    }
}

TEST(BmpDecoderTest, TopDownRowsArriveBottomRowFirst) {
    BmpFields f = sound24();
    f.height = -2;
    f.pixels = {1, 1, 1, 1, 1, 1, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0};  // top row first
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    // The negative height marks the row order in the file; the decoded picture reports it as a
    // positive number.
    EXPECT_EQ(d.height, 2);
    // The file's second row, the bottom one, comes first, which is the same order that a bottom-up
    // file gives.
    EXPECT_EQ(d.pixels, rgb({2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}));
}

// Pixels are packed from the high bits of a byte downwards. At 2 bits, 0x1b is 00 01 10 11 and
// gives 0, 1, 2, 3, and the top two bits of 0xc0 give the fifth pixel, 3. At 4 bits, 0x1f gives 1
// and then 15. Five pixels end inside a byte at 1, 2 and 4 bits, so the unused bits after them
// must be ignored.
TEST(BmpDecoderTest, ColourTablesResolveEveryIndex) {
    struct Case {
        uint16_t bits;
        uint32_t colourCount;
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
        // A count of 0 stands for the full table of the depth: 2 entries at 1 bit and 256 at 8
        // bits.
        const uint32_t entries = c.colourCount ? c.colourCount : 1u << c.bits;
        // Entries are written as 0xRRGGBB. Red is the index, green its complement and blue a
        // scrambled copy, so a wrong index or swapped channels change the result. Index 7 gives 7,
        // 248, 93.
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

// The 12-byte header has no colour count, so the size of the table follows from the room between
// the header and the pixel data. Here that is 6 bytes, or two entries of 3 bytes. Three pixels
// take 3 bytes, and the fourth byte of the row is padding.
TEST(BmpDecoderTest, CoreHeaderHasThreeByteEntriesAndATableSizedByTheOffset) {
    BmpFields f;
    f.headerSize = 12;
    f.width = 3;
    f.bitCount = 8;
    f.palette = {0x102030, 0x405060};  // only two entries before the pixels
    f.pixels = {1, 0, 1, 0};
    f.fileSize = 0;  // some writers leave it out
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    EXPECT_EQ(d.pixels, rgb({0x40, 0x50, 0x60, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));

    // Index 2 fits in 8 bits, but the table has entries 0 and 1 alone, so the limit must come from
    // the entries found and not from the depth.
    f.pixels = {2, 0, 0, 0};  // past the two entries
    EXPECT_EQ(decodeBytes(buildBmp(f)).error, BmpError::badPaletteIndex);
}

TEST(BmpDecoderTest, DefaultAndBitFieldChannels) {
    struct Case {
        const char* what;
        BmpFields file;
        Bytes expected;
    };
    // Builds the same kind of picture as masked() but without masks, so the default layout of the
    // depth applies.
    auto plain = [](uint16_t bits, Bytes pixel) {
        BmpFields f;
        f.bitCount = bits;
        pixel.resize(4, 0);
        f.pixels = pixel;
        return f;
    };
    // Pixels are little-endian: {0x20, 0x40} is 0x4020. Under the 5-6-5 masks its red is 8,
    // widened to 8 * 8 + 2 = 66, its green is 1, widened to 4, and its blue is 0. In the last case
    // the masks take red from byte 0, green from byte 3 and blue from byte 1, hence 1, 4, 2.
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

// A short field is repeated until 8 bits are filled: the 3-bit value 5 is 101, which becomes
// 10110110, or 182. A field wider than 8 bits keeps its top 8 and is not rounded, so the 16-bit
// value 0x01ff gives 1 and the 10-bit value 3 gives 0.
TEST(BmpDecoderTest, ChannelsAreWidenedByRepeatingTheirBits) {
    // Red is an n-bit field at the top of a 32-bit pixel; green and blue are
    // plain bytes below it.
    struct Case {
        unsigned width;
        uint32_t value;
        unsigned char expected;
    } cases[] = {
        {1, 1, 255}, {2, 1, 85},   {2, 2, 170},  {3, 1, 36},  {3, 5, 182},    {4, 1, 17},
        {4, 9, 153}, {5, 1, 8},    {5, 16, 132}, {5, 31, 255}, {6, 1, 4},     {6, 32, 130},
        {7, 1, 2},   {7, 64, 129}, {8, 200, 200}, {10, 0x3ff, 255}, {10, 0x200, 128}, {10, 3, 0},
        {16, 0x8000, 128}, {16, 0x01ff, 1},
    };
    for (const Case& c : cases) {
        // For a width of 5 this is 0xf8000000. Widths must stay between 1 and 16: a wider field
        // would run into the green byte, and the masks would overlap.
        const uint32_t mask = ((1u << c.width) - 1) << (32 - c.width);
        const uint32_t pixel = c.value << (32 - c.width) | 0x0000a0b0;
        // The pixel is stored lowest byte first, as the file format has it.
        const Bytes stored = {(unsigned char)pixel, (unsigned char)(pixel >> 8), (unsigned char)(pixel >> 16),
                              (unsigned char)(pixel >> 24)};
        const Decoded d = decodeBytes(buildBmp(masked(32, {mask, 0xff00, 0x00ff}, stored)));
        ASSERT_EQ(d.error, BmpError::none) << c.width;
        // Green and blue are 8 bits wide already and must come through unchanged, whatever the
        // width of red is.
        EXPECT_EQ(d.pixels, rgb({c.expected, 0xa0, 0xb0})) << c.width << "-bit value " << c.value;
    }
}

// One row at the greatest width takes 16,384 * 3 = 49,152 bytes, a multiple of 4, so no padding is
// needed. Since the bytes are equal, the channel swap leaves them as they are.
TEST(BmpDecoderTest, SidesOfTheLimitAreAccepted) {
    BmpFields f;
    f.width = bmpMaxSide;
    f.pixels = Bytes(std::size_t(bmpMaxSide) * 3, 7);
    const Decoded d = decodeBytes(buildBmp(f));
    ASSERT_EQ(d.error, BmpError::none);
    EXPECT_EQ(d.width, bmpMaxSide);
    EXPECT_EQ(d.pixels, Bytes(std::size_t(bmpMaxSide) * 3, 7));
}

// A 4x3 picture with colours 0..3, run-length coded.
BmpFields rlePicture(uint32_t compression, Bytes stream) {
    BmpFields f;
    // RLE4 pictures are 8 pixels wide rather than 4, so the rows expected of them hold eight
    // colours.
    f.width = compression == rle4 ? 8 : 4;
    f.height = 3;
    f.bitCount = compression == rle4 ? 4 : 8;
    f.compression = compression;
    f.colourCount = 4;
    // Colour 0 is deliberately not black: pixels filled from the table can be told from memory
    // that was just cleared.
    f.palette = {0x0a0b0c, 0x111111, 0x222222, 0x333333};
    f.pixels = std::move(stream);
    return f;
}

Bytes colours(std::initializer_list<int> indices) {
    // Repeats the palette of rlePicture as output bytes, so the two must be changed together.
    // Indices have to lie between 0 and 3, as nothing checks them here.
    const unsigned char table[4][3] = {{0x0a, 0x0b, 0x0c}, {0x11, 0x11, 0x11}, {0x22, 0x22, 0x22}, {0x33, 0x33, 0x33}};
    Bytes out;
    for (int i : indices) out.insert(out.end(), table[i], table[i] + 3);
    return out;
}

// A full row does not end itself. After four pixels the end of line moves to row 1, and the move
// then leads to column 1 of row 2. If the full row had already moved on, the same codes would end
// up above the top row.
TEST(BmpDecoderTest, Rle8RunsLiteralsMovesAndSkippedPixels) {
    const Bytes stream = {
        0x01, 0x02,                          // one pixel of colour 2
        0x00, 0x03, 0x01, 0x02, 0x03, 0x00,  // literal 1, 2, 3 and its pad byte
        0x00, 0x00,                          // end of line: the row is full
        0x00, 0x02, 0x01, 0x01,              // move right 1, up 1: row 1 is skipped
        0x02, 0x03,                          // two pixels of colour 3
        0x00, 0x01,                          // end of picture
    };
    const Decoded d = decodeBytes(buildBmp(rlePicture(rle8, stream)));
    ASSERT_EQ(d.error, BmpError::none);
    // Skipped pixels take colour 0 of the table.
    EXPECT_EQ(d.pixels, colours({2, 1, 2, 3, 0, 0, 0, 0, 0, 3, 3, 0}));
}

// A run repeats its two nibbles in turn, so a run of 3 with 0x12 gives 1, 2, 1. The five literal
// nibbles take 3 bytes, the last nibble being unused, and one more byte brings the literal to an
// even length. Together they fill the row of 8.
TEST(BmpDecoderTest, Rle4AlternatesNibblesAndPadsOddLiterals) {
    const Bytes stream = {
        0x03, 0x12,                          // 1, 2, 1
        0x00, 0x05, 0x31, 0x20, 0x30, 0x00,  // literal 3, 1, 2, 0, 3 in 3 bytes and a pad
        0x00, 0x01,
    };
    const Decoded d = decodeBytes(buildBmp(rlePicture(rle4, stream)));
    ASSERT_EQ(d.error, BmpError::none);
    const Bytes row0 = colours({1, 2, 1, 3, 1, 2, 0, 3});
    // Guards the iterators below, which would run past the end if fewer pixels came back.
    ASSERT_GE(d.pixels.size(), row0.size());
    EXPECT_EQ(Bytes(d.pixels.begin(), d.pixels.begin() + row0.size()), row0);
    EXPECT_EQ(Bytes(d.pixels.begin() + row0.size(), d.pixels.end()),
              colours({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The picture is 3 rows high, so three ends of line lead to row 3, just above the top row 2; a run
// or another end of line there is refused. Leaving the picture gives badRle, while data that stops
// before the end-of-picture code gives truncatedPixels. An image size of 2 leaves just the first
// run readable, so the end code after it does not count. The RLE4 byte 0x1f holds index 1 and then
// 15, past the four colours.
TEST(BmpDecoderTest, RleThatLeavesThePictureIsRefused) {
    struct Case {
        const char* what;
        uint32_t compression;
        Bytes stream;
        BmpError expected;
        // Stays 0 in the cases that do not name it; just one case sets a size.
        uint32_t imageSize = 0;
    } cases[] = {
        {"run past the row end", rle8, {0x05, 0x01, 0x00, 0x01}, BmpError::badRle},
        {"literal past the row end", rle8, {0x02, 0x01, 0x00, 0x03, 1, 1, 1, 0, 0x00, 0x01}, BmpError::badRle},
        {"RLE4 run past the row end", rle4, {0x09, 0x11, 0x00, 0x01}, BmpError::badRle},
        {"move past the right edge", rle8, {0x00, 0x02, 0x05, 0x00, 0x00, 0x01}, BmpError::badRle},
        {"move past the top", rle8, {0x00, 0x02, 0x00, 0x03, 0x00, 0x01}, BmpError::badRle},
        {"run above the top row", rle8, {0, 0, 0, 0, 0, 0, 0x01, 0x01, 0x00, 0x01}, BmpError::badRle},
        {"end of line above the top row", rle8, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01}, BmpError::badRle},
        {"no end of picture", rle8, {0x02, 0x01}, BmpError::truncatedPixels},
        {"literal cut short", rle8, {0x00, 0x04, 0x01, 0x01}, BmpError::truncatedPixels},
        {"move cut short", rle8, {0x00, 0x02, 0x01}, BmpError::truncatedPixels},
        {"image size ends the data first", rle8, {0x01, 0x01, 0x00, 0x01}, BmpError::truncatedPixels, 2},
        {"run of an index past the table", rle8, {0x01, 0x04, 0x00, 0x01}, BmpError::badPaletteIndex},
        {"literal index past the table", rle8, {0x00, 0x03, 1, 9, 1, 0, 0x00, 0x01}, BmpError::badPaletteIndex},
        {"RLE4 nibble past the table", rle4, {0x02, 0x1f, 0x00, 0x01}, BmpError::badPaletteIndex},
    };
    for (const Case& c : cases) {
        BmpFields f = rlePicture(c.compression, c.stream);
        f.imageSize = c.imageSize;
        const Decoded d = decodeBytes(buildBmp(f));
        EXPECT_EQ(d.error, c.expected) << c.what;
        EXPECT_FALSE(d.strayRecord) << c.what;
    }
}

// The inputs the fuzzer keeps: each decodes or is refused without harm.
TEST(BmpFuzzCorpus, EveryEntryIsDecodedOrRefusedCleanly) {
    // The macro must expand to a string literal, as it is joined with the path here. The corpus is
    // read from the source tree when the test runs, so that tree has to be present.
    const std::filesystem::path dir = BUMPMAP_SOURCE_DIR "/fuzz/corpus";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
    // Directory order is unspecified, so the paths are sorted to visit the files in the same order
    // on each run.
    std::sort(files.begin(), files.end());
    // An empty directory would otherwise pass without a single file having been tried.
    ASSERT_FALSE(files.empty()) << dir;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The braces still pick the range constructor, because iterators do not convert to bytes.
        // Binary mode keeps line endings from being translated on Windows.
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const Decoded d = decodeBytes(bytes);
        EXPECT_FALSE(d.strayRecord) << file;
        // Either outcome is accepted, so the size is checked just for files that did decode.
        if (d.error == BmpError::none) {
            EXPECT_GT(d.width, 0) << file;
            EXPECT_GT(d.height, 0) << file;
        }
    }
}

}  // namespace
