// The decoder on the shared BMP test suite, with ImageMagick as the
// independent reference for the pixels of every file it reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bmp/bmp_decoder.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const std::string suiteDir = BUMPMAP_BMP_SUITE_DIR;

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uint32_t headerSizeOf(const Bytes& file) {
    return file.size() < 18 ? 0 : uint32_t(file[14]) | uint32_t(file[15]) << 8 | uint32_t(file[16]) << 16 |
                                      uint32_t(file[17]) << 24;
}

// ImageMagick's reading of a file: R, G, B bytes, bottom row first. False
// when it refuses the file.
bool imageMagickPixels(const std::string& path, Bytes& pixels) {
    const ScratchDir scratch;
    const std::string out = scratch / "reference.rgb";
    const std::string command = "convert '" + path + "' -depth 8 -flip 'rgb:" + out + "' 2>/dev/null";
    const bool ok = std::system(command.c_str()) == 0;
    pixels = readBytes(out);
    return ok;
}

std::string testName(std::string file) {
    file = file.substr(0, file.find('.'));
    std::replace(file.begin(), file.end(), '-', '_');
    return file;
}

// Where the first difference lies, for a readable failure.
std::string firstDifference(const Bytes& ours, const Bytes& theirs, int32_t width) {
    if (ours.size() != theirs.size())
        return "sizes " + std::to_string(ours.size()) + " and " + std::to_string(theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != theirs[i])
            return "pixel " + std::to_string(i / 3 % std::size_t(width)) + "," +
                   std::to_string(i / 3 / std::size_t(width)) + " channel " + std::to_string(i % 3) + ": ours " +
                   std::to_string(ours[i]) + ", ImageMagick " + std::to_string(theirs[i]);
    return "none";
}

// --- g/: every file with a 40- or 12-byte header reads as ImageMagick reads it.

class GoodFile : public testing::TestWithParam<std::string> {};

TEST_P(GoodFile, MatchesImageMagickOrIsAnUnknownFormat) {
    const std::string path = suiteDir + "/g/" + GetParam();
    const Bytes file = readBytes(path);
    ASSERT_FALSE(file.empty()) << path;
    const Decoded d = decodeBytes(file);
    const uint32_t headerSize = headerSizeOf(file);
    if (headerSize != 40 && headerSize != 12) {
        EXPECT_EQ(d.error, BmpError::unknownHeaderSize);
        EXPECT_EQ(bmpMessageFor(d.error), BmpMessage::unknownFormat);
        return;
    }
    ASSERT_EQ(d.error, BmpError::none);
    Bytes reference;
    ASSERT_TRUE(imageMagickPixels(path, reference)) << "ImageMagick could not read " << path;
    EXPECT_TRUE(d.pixels == reference) << firstDifference(d.pixels, reference, d.width);
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, GoodFile, testing::ValuesIn(filesIn(suiteDir + "/g")),
                         [](const testing::TestParamInfo<std::string>& c) { return testName(c.param); });

// --- b/: every file is refused, for its own reason, without delay; except
// the run-length files that draw outside the picture, whose pixels there are
// dropped, as they are from the padded rows that encoders write.

struct BadOutcome {
    BmpError error;
    // For a file that draws outside: the good file it was made from, and how
    // many pixels it draws as that one does before it first leaves the picture.
    const char* madeFrom = nullptr;
    std::size_t pixelsAsMadeFrom = 0;
};

const std::map<std::string, BadOutcome> badFiles = {
    {"badbitcount.bmp", {BmpError::badBitCount}},
    {"badbitssize.bmp", {BmpError::badImageSize}},
    {"baddens1.bmp", {BmpError::badDensity}},
    {"baddens2.bmp", {BmpError::badDensity}},
    {"badfilesize.bmp", {BmpError::badFileSize}},
    {"badheadersize.bmp", {BmpError::unknownHeaderSize}},
    {"badpalettesize.bmp", {BmpError::badColourCount}},
    {"badplanes.bmp", {BmpError::badPlanes}},
    // Runs past the right edge from the first row, and rows above the top.
    {"badrle.bmp", {BmpError::none}},
    {"badrle4.bmp", {BmpError::none}},
    // Moves far past the right edge (bis) and the top (ter) from row 21, column 27.
    {"badrle4bis.bmp", {BmpError::none, "g/pal4rle.bmp", 21 * 127 + 27}},
    {"badrle4ter.bmp", {BmpError::none, "g/pal4rle.bmp", 21 * 127 + 27}},
    {"badrlebis.bmp", {BmpError::none, "g/pal8rle.bmp", 21 * 127 + 27}},
    {"badrleter.bmp", {BmpError::none, "g/pal8rle.bmp", 21 * 127 + 27}},
    {"badwidth.bmp", {BmpError::badDimensions}},
    {"pal8badindex.bmp", {BmpError::badPaletteIndex}},
    {"reallybig.bmp", {BmpError::tooLarge}},
    {"rgb16-880.bmp", {BmpError::badMasks}},
    {"rletopdown.bmp", {BmpError::topDownRle}},
    {"shortfile.bmp", {BmpError::badFileSize}},  // its header states the full length
};

class BadFile : public testing::TestWithParam<std::string> {};

TEST_P(BadFile, IsRefusedWithItsReasonOrDrawsOnlyInsideThePicture) {
    const auto found = badFiles.find(GetParam());
    ASSERT_NE(found, badFiles.end()) << GetParam() << " has no expected outcome in the table";
    const BadOutcome& expected = found->second;
    const Bytes file = readBytes(suiteDir + "/b/" + GetParam());
    const Decoded d = decodeBytes(file);
    EXPECT_EQ(d.error, expected.error) << d.reason;
    EXPECT_FALSE(d.strayRecord);
    if (expected.madeFrom == nullptr || d.error != BmpError::none) return;
    Bytes good;
    ASSERT_TRUE(imageMagickPixels(suiteDir + "/" + expected.madeFrom, good));
    const std::size_t same = expected.pixelsAsMadeFrom * 3;
    ASSERT_EQ(d.pixels.size(), good.size());
    const auto sameBytes = std::ptrdiff_t(same);
    EXPECT_TRUE(Bytes(d.pixels.begin(), d.pixels.begin() + sameBytes) ==
                Bytes(good.begin(), good.begin() + sameBytes))
        << firstDifference(d.pixels, good, d.width);
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, BadFile, testing::ValuesIn(filesIn(suiteDir + "/b")),
                         [](const testing::TestParamInfo<std::string>& c) { return testName(c.param); });

// --- q/ and x/: our chosen outcome for each questionable file.

enum class Reference {
    none,              // refused, or nothing independent to compare with
    imageMagick,       // ImageMagick reads it: the same bytes
    imageMagickCoarse, // ImageMagick widens odd-sized channels differently (see below)
    sibling,           // ImageMagick refuses it; the same picture in a file it reads
};

struct Outcome {
    BmpError error;
    Reference reference = Reference::none;
    const char* sibling = nullptr;        // for Reference::sibling, relative to the suite
    std::vector<unsigned> channelBits{};  // for Reference::imageMagickCoarse: red, green, blue
    int unwrittenTopRows = 0;             // rows a cut-short RLE file never reaches
};

const std::map<std::string, Outcome> questionableFiles = {
    {"q/pal1huffmsb.bmp", {BmpError::unknownHeaderSize}},
    {"q/pal1p1.bmp", {BmpError::none, Reference::imageMagick}},
    // 2 bits per pixel: read like the other depths; ImageMagick does not read it.
    {"q/pal2.bmp", {BmpError::none}},
    {"q/pal2color.bmp", {BmpError::none}},
    // The data ends (with an end of picture) before the top rows: they take
    // colour 0. ImageMagick refuses these as cut short.
    {"q/pal4rlecut.bmp", {BmpError::none, Reference::none, nullptr, {}, 5}},
    {"q/pal8rlecut.bmp", {BmpError::none, Reference::none, nullptr, {}, 5}},
    {"q/pal4rletrns.bmp", {BmpError::none, Reference::imageMagick}},
    {"q/pal8rletrns.bmp", {BmpError::none, Reference::imageMagick}},
    {"q/pal8offs.bmp", {BmpError::none, Reference::imageMagick}},
    // A file size field smaller than the file: ImageMagick refuses these.
    {"q/pal8os2-hs.bmp", {BmpError::none, Reference::sibling, "g/pal8os2.bmp"}},
    {"q/pal8os2-sz.bmp", {BmpError::none, Reference::sibling, "g/pal8os2.bmp"}},
    {"q/pal8os2v2-40sz.bmp", {BmpError::none, Reference::sibling, "g/pal8.bmp"}},
    {"q/pal8os2sp.bmp", {BmpError::none, Reference::imageMagick}},
    {"q/pal8os2v2-16.bmp", {BmpError::unknownHeaderSize}},
    {"q/pal8os2v2-sz.bmp", {BmpError::unknownHeaderSize}},
    {"q/pal8os2v2.bmp", {BmpError::unknownHeaderSize}},
    {"q/pal8oversizepal.bmp", {BmpError::badColourCount}},  // 300 colours for 8 bits
    {"q/rgb16-231.bmp", {BmpError::none, Reference::imageMagickCoarse, nullptr, {2, 3, 1}}},
    {"q/rgb16-3103.bmp", {BmpError::none, Reference::imageMagickCoarse, nullptr, {3, 10, 3}}},
    {"q/rgb16faketrns.bmp", {BmpError::none, Reference::imageMagick}},
    {"q/rgb24jpeg.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgb24largepal.bmp", {BmpError::none, Reference::imageMagick}},  // the unused table is skipped
    {"q/rgb24lprof.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgb24png.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgb24prof.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgb24prof2.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgb24rle24.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgb32-111110.bmp", {BmpError::none, Reference::imageMagickCoarse, nullptr, {11, 11, 10}}},
    {"q/rgb32-7187.bmp", {BmpError::none, Reference::imageMagickCoarse, nullptr, {7, 18, 7}}},
    {"q/rgb32-xbgr.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgb32fakealpha.bmp", {BmpError::none, Reference::imageMagick}},
    {"q/rgb32h52.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba16-1924.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba16-4444.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba16-5551.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba32-1.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba32-1010102.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba32-2.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba32-61754.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba32-81284.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba32abf.bmp", {BmpError::badCompression}},  // alpha bit fields
    {"q/rgba32h56.bmp", {BmpError::unknownHeaderSize}},
    {"q/rgba64.bmp", {BmpError::badBitCount}},
    {"x/ba-bm.bmp", {BmpError::badMagic}},  // an OS/2 bitmap array
};

std::vector<std::string> questionableNames() {
    std::vector<std::string> names;
    for (const char* dir : {"q", "x"})
        for (const std::string& name : filesIn(suiteDir + "/" + dir)) names.push_back(std::string(dir) + "/" + name);
    return names;
}

// ImageMagick puts a narrow channel's value in the top bits and leaves the
// low bits zero, so its brightest 3-bit red is 224 where repeating the bits
// gives 255; it takes wide channels through 16 bits and truncates on the way
// down (a full 11-bit channel gives 254). So its value is never above ours
// and below it by at most what the repetition fills in, plus two.
void expectCoarselyEqual(const Bytes& ours, const Bytes& theirs, const std::vector<unsigned>& bits) {
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_EQ(bits.size(), 3u);
    int failures = 0;
    for (std::size_t i = 0; i < ours.size() && failures < 5; ++i) {
        const unsigned n = bits[i % 3];
        const int gap = int(ours[i]) - int(theirs[i]);
        const int most = (n < 8 ? 255 >> n : 0) + 2;
        if (gap < 0 || gap > most) {
            ++failures;
            ADD_FAILURE() << "byte " << i << ": ours " << int(ours[i]) << ", ImageMagick " << int(theirs[i]);
        }
    }
}

class QuestionableFile : public testing::TestWithParam<std::string> {};

TEST_P(QuestionableFile, HasItsChosenOutcome) {
    const auto found = questionableFiles.find(GetParam());
    ASSERT_NE(found, questionableFiles.end()) << GetParam() << " has no chosen outcome in the table";
    const Outcome& expected = found->second;
    const std::string path = suiteDir + "/" + GetParam();
    const Bytes file = readBytes(path);
    const Decoded d = decodeBytes(file);
    ASSERT_EQ(d.error, expected.error);
    EXPECT_FALSE(d.strayRecord);
    if (d.error != BmpError::none) return;

    Bytes reference;
    switch (expected.reference) {
        case Reference::none: break;
        case Reference::imageMagick:
            ASSERT_TRUE(imageMagickPixels(path, reference));
            EXPECT_TRUE(d.pixels == reference) << firstDifference(d.pixels, reference, d.width);
            break;
        case Reference::imageMagickCoarse:
            ASSERT_TRUE(imageMagickPixels(path, reference));
            expectCoarselyEqual(d.pixels, reference, expected.channelBits);
            break;
        case Reference::sibling: {
            const std::string other = suiteDir + "/" + expected.sibling;
            EXPECT_FALSE(imageMagickPixels(path, reference)) << "ImageMagick reads it now: compare directly";
            ASSERT_TRUE(imageMagickPixels(other, reference));
            EXPECT_TRUE(d.pixels == reference) << firstDifference(d.pixels, reference, d.width);
            break;
        }
    }
    if (expected.unwrittenTopRows > 0) {
        const unsigned char colour0[3] = {file[56], file[55], file[54]};  // first table entry, B G R
        const std::size_t row = std::size_t(d.width) * 3;
        const std::size_t from = (std::size_t(d.height) - std::size_t(expected.unwrittenTopRows)) * row;
        for (std::size_t i = from; i < d.pixels.size(); ++i) ASSERT_EQ(d.pixels[i], colour0[i % 3]) << i;
        // and the row below them was written
        bool written = false;
        for (std::size_t i = from - row; i < from; ++i) written = written || d.pixels[i] != colour0[i % 3];
        EXPECT_TRUE(written);
    }
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, QuestionableFile, testing::ValuesIn(questionableNames()),
                         [](const testing::TestParamInfo<std::string>& c) {
                             return c.param.substr(0, 1) + "_" + testName(c.param.substr(2));
                         });

}  // namespace
