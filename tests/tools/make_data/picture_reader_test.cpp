// The height-map readers against ImageMagick: each accepted format, written by
// ImageMagick at test time, decodes to exactly the samples that ImageMagick
// itself decodes from it; every cut of the file is refused by make_data, in
// a child with a time limit so that a decoder that loops fails the case
// instead of hanging the suite; the formats no decoder here reads are
// refused by name; and sizes the program cannot load are refused from the
// header.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tools/make_data/height_picture.h"

namespace {

const std::string makeData = MAKE_DATA_EXE;

// Runs a shell command in `dir`; fails the test when it fails.
void shell(const std::string& dir, const std::string& command) {
    const ChildResult r = runChild({"/bin/sh", "-c", command}, "", dir);
    ASSERT_EQ(r.exitStatus, 0) << command << ": " << r.err;
}

// The samples of a binary PGM or PPM at 16 bits, as ImageMagick writes them.
struct Samples {
    int width = 0, height = 0, channels = 0;
    std::vector<uint16_t> values;
};

Samples readPnm16(const std::string& path) {
    const std::string file = readFile(path);
    Samples s;
    int maxValue = 0, used = 0;
    char magic[3] = {};
    EXPECT_EQ(std::sscanf(file.c_str(), "%2s %d %d %d%n", magic, &s.width, &s.height, &maxValue, &used), 4);
    EXPECT_EQ(maxValue, 65535);
    s.channels = std::string(magic) == "P5" ? 1 : 3;
    const std::size_t count = std::size_t(s.width) * std::size_t(s.height) * std::size_t(s.channels);
    EXPECT_EQ(file.size(), std::size_t(used) + 1 + 2 * count);
    for (std::size_t i = 0, at = std::size_t(used) + 1; i < count && at + 1 < file.size(); ++i, at += 2)
        s.values.push_back(
            uint16_t(static_cast<unsigned char>(file[at]) << 8 | static_cast<unsigned char>(file[at + 1])));
    return s;
}

struct Format {
    const char* name;     // the file ImageMagick writes, which names the format
    const char* convert;  // ImageMagick's options and output prefix
    bool grey;            // decoded as one channel
};

// For the cases' names in test output.
void PrintTo(const Format& format, std::ostream* os) { *os << format.name; }

// 8 and 16 bits, grey, colour, palette, alpha (which is dropped), interlaced
// and progressive; BMP in the form the program's decoder reads.
const Format formats[] = {
    {"grey8.png", "-colorspace gray -depth 8", true},
    {"grey16.png", "-colorspace gray -depth 16", true},
    {"grey4.png", "-colorspace gray -depth 4", true},
    {"grey-alpha.png", "-colorspace gray -alpha set -channel A -evaluate set 50% +channel -type GrayscaleAlpha",
     true},
    {"rgb8.png", "-depth 8", false},
    {"rgb16.png", "-depth 16", false},
    {"rgba16.png", "-alpha set -depth 16 -type TrueColorAlpha", false},
    {"palette.png", "-colors 20 -type palette", false},
    {"interlaced.png", "-interlace PNG -depth 8", false},
    {"colour.jpg", "-quality 90", false},
    {"grey.jpg", "-colorspace gray -quality 90", true},
    {"progressive.jpg", "-interlace JPEG", false},
    {"colour.bmp", "-type TrueColor BMP3:", false},
    {"palette.bmp", "-colors 16 -type palette BMP3:", false},
    {"grey16.pgm", "-colorspace gray -depth 16", true},
    {"rgb8.ppm", "-depth 8", false},
};

// A picture with detail everywhere, and sides that pad rows and leave
// partial bytes at low depths.
const char sourceCommand[] = "convert -size 37x23 -seed 4 plasma:fractal source.png";

TEST(PictureReader, EachFormatDecodesAsImageMagickDecodesIt) {
    const ScratchDir scratch;
    shell(scratch.path(), sourceCommand);
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string options = f.convert;
        const bool prefixed = !options.empty() && options.back() == ':';
        shell(scratch.path(), "convert source.png " + options + (prefixed ? "" : " ") + f.name);
        shell(scratch.path(), std::string("convert ") + f.name + " -alpha off -depth 16 " +
                                  (f.grey ? "pgm" : "ppm") + ":reference");
        const Samples want = readPnm16(scratch / "reference");
        const std::vector<unsigned char> file = readBytes(scratch / f.name);
        HeightPicture picture;
        std::string reason;
        ASSERT_TRUE(decodeHeightPicture(file.data(), file.size(), f.name, picture, reason)) << reason;
        EXPECT_EQ(picture.width, 37);
        EXPECT_EQ(picture.height, 23);
        EXPECT_EQ(picture.channels, want.channels);
        EXPECT_TRUE(picture.values == want.values) << "the samples differ from ImageMagick's";
    }
}

// A count as the decoder's reasons write it: 2,630.
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// Where the pixel data starts: cuts from 1 byte up to here are all tried,
// and a few dozen after it.
std::size_t pixelDataStart(const std::string& name, const std::string& file) {
    const std::string kind = name.substr(name.rfind('.') + 1);
    if (kind == "png") return file.find("IDAT") - 4;
    if (kind == "jpg") return file.rfind("\xff\xda") + 2;  // the last scan
    if (kind == "bmp")
        return std::size_t(static_cast<unsigned char>(file[10]) | static_cast<unsigned char>(file[11]) << 8);
    std::size_t end = 0;  // the PNM header as ImageMagick writes it: three lines
    for (int line = 0; line < 3; ++line) end = file.find('\n', end) + 1;
    return end;
}

// One case a format, so that ctest runs them side by side.
class EveryCut : public testing::TestWithParam<Format> {};

TEST_P(EveryCut, IsRefused) {
    const ScratchDir scratch;
    shell(scratch.path(), sourceCommand);
    const std::string cutPath = scratch / "cut";
    const std::string out = scratch / "out.bmp";
    const Format& f = GetParam();
    const std::string options = f.convert;
    const bool prefixed = !options.empty() && options.back() == ':';
    shell(scratch.path(), "convert source.png " + options + (prefixed ? "" : " ") + f.name);
    const std::string file = readFile(scratch / f.name);
    const std::size_t start = pixelDataStart(f.name, file);
    ASSERT_LT(start, file.size());
    std::set<std::size_t> cuts;
    for (std::size_t n = 1; n <= start; ++n) cuts.insert(n);
    for (int i = 0; i < 24; ++i) cuts.insert(start + (file.size() - start) * std::size_t(i) / 24);
    for (std::size_t n = file.size() - 4; n < file.size(); ++n) cuts.insert(n);  // the end marks
    const std::string kind = std::string(f.name).substr(std::string(f.name).rfind('.') + 1);
    for (std::size_t n : cuts) {
        ASSERT_TRUE(writeFile(cutPath, file.substr(0, n)));
        ChildOptions limited;
        limited.timeoutSeconds = 10;
        const ChildResult r = runChild({makeData, "--height-map", cutPath, out}, "", limited);
        ASSERT_FALSE(r.timedOut) << "cut to " << n << " bytes of " << file.size();
        ASSERT_EQ(r.exitStatus, 2) << "cut to " << n << " bytes of " << file.size() << ": " << r.err;
        const std::string prefix = "make_data: " + cutPath + ": cannot decode it (";
        ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
        ASSERT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        if (n > start) {
            // Inside the pixels, or past them and short of the end mark.
            const std::string why = r.err.substr(prefix.size());
            std::set<std::string> lines;
            if (kind == "png")
                lines = {"the file ends before its pixels do)\n",
                         "the file ends before its end chunk, IEND)\n"};
            if (kind == "jpg")
                lines = {"the file ends before its pixels do)\n",
                         "the file ends before its end marker, EOI)\n"};
            if (kind == "bmp")
                lines = {"the header gives the file size as " + grouped(file.size()) + " bytes, the file has " +
                         grouped(n) + ")\n"};
            if (kind == "pgm" || kind == "ppm")
                lines = {"the file ends before its pixels do, after " + std::to_string(n - start) + " of " +
                         std::to_string(file.size() - start) + " bytes)\n"};
            ASSERT_EQ(lines.count(why), 1u) << "cut to " << n << ": " << r.err;
        }
        ASSERT_FALSE(readFile(out).size() > 0) << "cut to " << n << " wrote OUT";
    }
}

INSTANTIATE_TEST_SUITE_P(PictureReader, EveryCut, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& param) {
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Sets the big-endian 16 or 32-bit number at `at`.
void putBig(std::string& file, std::size_t at, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) file[at + std::size_t(i)] = char(value & 0xff);
}
// The sides in the PNG's header chunk, and in the JPEG's frame header.
void zeroWidePng(std::string& file) { putBig(file, 16, 0, 4); }
void wideBmp(std::string& file) {
    const uint32_t width = 16385;
    for (int i = 0; i < 4; ++i) file[18 + std::size_t(i)] = char(width >> (8 * i) & 0xff);
}
void wideJpeg(std::string& file) {
    const std::size_t frame = file.find("\xff\xc0");
    putBig(file, frame + 5, 5462, 2);
    putBig(file, frame + 7, 16384, 2);
}

// What the readers take no decoder for is named; sizes that the program does
// not load are refused from the header, before any pixel is looked for.
TEST(PictureReader, UnreadFormatsAndUnloadableSizesAreRefusedByName) {
    const ScratchDir scratch;
    shell(scratch.path(), sourceCommand);
    const std::string formatsRead = "PNG, JPEG, BMP and binary PGM or PPM files are read)";
    const std::string sizeRule = " pixels is not a size the program loads (1 to 16,384 a side, at most 89,478,485 "
                                 "pixels in all)";
    const struct {
        const char* name;
        const char* command;  // makes `name` in the scratch folder
        void (*patch)(std::string& file);
        std::string reason;
    } cases[] = {
        {"s.hdr", "convert source.png s.hdr", nullptr, "cannot decode it (a Radiance HDR file; " + formatsRead},
        {"s.gif", "convert source.png s.gif", nullptr, "cannot decode it (a GIF file; " + formatsRead},
        {"s.psd", "convert source.png s.psd", nullptr, "cannot decode it (a Photoshop (PSD) file; " + formatsRead},
        {"s.tga", "convert source.png s.tga", nullptr, "cannot decode it (a TGA file; " + formatsRead},
        {"plain.pgm", "convert source.png -compress none plain.pgm", nullptr,
         "cannot decode it (a plain-text PGM file; " + formatsRead},
        {"words.png", "echo not a picture at all > words.png", nullptr,
         "cannot decode it (not a picture it reads; " + formatsRead},
        // Sides as the headers state them, whatever follows.
        {"zero.png", "convert source.png zero.png", zeroWidePng, "0 x 23" + sizeRule},
        {"vast.jpg", "convert source.png vast.jpg", wideJpeg, "16384 x 5462" + sizeRule},
        {"wide.bmp", "convert source.png BMP3:wide.bmp", wideBmp, "16385 x 23" + sizeRule},
        {"vast.pgm", "printf 'P5\\n16384 5462\\n255\\n' > vast.pgm", nullptr, "16384 x 5462" + sizeRule},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell(scratch.path(), c.command);
        if (c.patch != nullptr) {
            std::string file = readFile(scratch / c.name);
            c.patch(file);
            ASSERT_TRUE(writeFile(scratch / c.name, file));
        }
        ChildOptions options;
        options.timeoutSeconds = 10;
        const ChildResult r = runChild({makeData, "--height-map", scratch / c.name, scratch / "out.bmp"}, "", options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "make_data: " + (scratch / c.name) + ": " + c.reason + "\n");
        EXPECT_EQ(readFile(scratch / "out.bmp"), "");
    }
}

}  // namespace
