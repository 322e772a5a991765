// The height-map readers against ImageMagick: each accepted format, written by
// ImageMagick at test time, decodes to exactly the samples that ImageMagick
// itself decodes from it; every cut of the file is refused by make_data, in
// a child with a time limit so that a decoder that loops fails the case
// instead of hanging the suite; the formats no decoder here reads are
// refused by name; and sizes the program cannot load are refused from the
// header. Then what files the test writes itself show: what the libraries
// would let through or word in their own way (a palette index past the
// end, CMYK, endless scans), and what a file may cost: its first bytes
// decide how much more is read, and memory that cannot be had is a refusal
// like any other.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iostream>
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
// Sides that libjpeg refuses in words of its own.
void zeroHighJpeg(std::string& file) { putBig(file, file.find("\xff\xc0") + 5, 0, 2); }
void widestJpeg(std::string& file) { putBig(file, file.find("\xff\xc0") + 7, 65535, 2); }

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
        {"zero.jpg", "convert source.png zero.jpg", zeroHighJpeg, "37 x 0" + sizeRule},
        {"widest.jpg", "convert source.png widest.jpg", widestJpeg, "65535 x 23" + sizeRule},
        // ImageMagick's CMYK, stored as libjpeg stores CMYK by default.
        {"cmyk.jpg", "convert source.png -colorspace CMYK cmyk.jpg", nullptr,
         "cannot decode it (a YCCK JPEG; grey and colour (RGB or YCbCr) JPEG files are read)"},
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

// A PNG file, chunk by chunk: its length, type, data and CRC.
std::string pngChunk(const char* type, const std::string& data) {
    std::string chunk(4, '\0');
    putBig(chunk, 0, uint32_t(data.size()), 4);
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    chunk.resize(chunk.size() + 4);
    putBig(chunk, chunk.size() - 4,
           uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))), 4);
    return chunk;
}

std::string pngHeader(uint32_t width, uint32_t height, int bitDepth, int colourType) {
    std::string ihdr(13, '\0');
    putBig(ihdr, 0, width, 4);
    putBig(ihdr, 4, height, 4);
    ihdr[8] = char(bitDepth);
    ihdr[9] = char(colourType);
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", ihdr);
}

// Rows as stored before compression, each after its filter byte (0, none).
std::string pngData(const std::string& rows) {
    std::vector<unsigned char> packed(compressBound(uLong(rows.size())));
    uLongf length = uLongf(packed.size());
    EXPECT_EQ(compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 1),
              Z_OK);
    return pngChunk("IDAT", std::string(reinterpret_cast<const char*>(packed.data()), length)) + pngChunk("IEND", "");
}

// An 8 x 8 palette picture of `bitDepth` bits a pixel whose palette has
// `colours` entries, every pixel index 1 but the one at (`x`, `y`) (from the
// top left), which is `index`.
std::string palettePng(int bitDepth, int colours, int x, int y, int index) {
    std::string palette;
    for (int i = 0; i < colours; ++i) palette += {char(10 * i), char(20 * i), char(30 * i)};
    const int perByte = 8 / bitDepth;
    std::string rows;
    for (int row = 0; row < 8; ++row) {
        rows += '\0';
        for (int at = 0; at < 8; at += perByte) {
            unsigned byte = 0;
            for (int k = 0; k < perByte; ++k)
                byte = byte << bitDepth | unsigned(at + k == x && row == y ? index : 1);
            rows += char(byte);
        }
    }
    return pngHeader(8, 8, bitDepth, 3) + pngChunk("PLTE", palette) + pngData(rows);
}

// A JPEG written by libjpeg: grey, RGB or CMYK samples of `width` x
// `height`, stored in `stored`; with `scans` above 1, progressive in that
// many scans of one component: the DC first, then one scan for the first
// bit of each AC coefficient, then refinements of their last bit, one
// coefficient a scan (at most 127 scans).
std::string jpegFile(int width, int height, J_COLOR_SPACE samples, J_COLOR_SPACE stored, int scans = 1) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = samples == JCS_GRAYSCALE ? 1 : samples == JCS_CMYK ? 4 : 3;
    info.in_color_space = samples;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    std::vector<jpeg_scan_info> script;
    if (scans > 1) {
        const auto scan = [&script](int first, int last, int high, int low) {
            jpeg_scan_info s{};
            s.comps_in_scan = 1;
            s.Ss = first;
            s.Se = last;
            s.Ah = high;
            s.Al = low;
            script.push_back(s);
        };
        scan(0, 0, 0, 0);
        for (int k = 1; k <= 63 && int(script.size()) < scans; ++k) scan(k, k, 0, 1);
        for (int k = 1; k <= 63 && int(script.size()) < scans; ++k) scan(k, k, 1, 0);
        EXPECT_EQ(int(script.size()), scans);
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * std::size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 37 + info.next_scanline * 11);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

// What the libraries would let through, or refuse in words of their own.
TEST(PictureReader, WhatTheLibrariesWouldPassOverIsRefusedInOurWords) {
    const std::string colours = "; grey and colour (RGB or YCbCr) JPEG files are read)";
    const struct {
        const char* name;
        std::string file;
        std::string reason;  // "" for a file that decodes
    } cases[] = {
        {"a palette index inside the palette", palettePng(8, 2, 3, 2, 0), ""},
        // libpng would draw these as colour 0, without a word.
        {"a palette index far past the end", palettePng(8, 2, 3, 2, 200),
         "cannot decode it (the pixel at row 2, column 3 names colour 200, past the end of the 2-colour palette)"},
        {"the first index past the end", palettePng(8, 2, 7, 7, 2),
         "cannot decode it (the pixel at row 7, column 7 names colour 2, past the end of the 2-colour palette)"},
        {"a 4-bit index past the end", palettePng(4, 4, 6, 5, 5),
         "cannot decode it (the pixel at row 5, column 6 names colour 5, past the end of the 4-colour palette)"},
        {"CMYK", jpegFile(16, 16, JCS_CMYK, JCS_CMYK), "cannot decode it (a CMYK JPEG" + colours},
        {"YCCK", jpegFile(16, 16, JCS_CMYK, JCS_YCCK), "cannot decode it (a YCCK JPEG" + colours},
        // Each scan passes over the whole picture again: the bound keeps the
        // worst file to a few seconds, and no encoder reaches it.
        {"100 scans", jpegFile(16, 16, JCS_GRAYSCALE, JCS_GRAYSCALE, 100), ""},
        {"101 scans", jpegFile(16, 16, JCS_GRAYSCALE, JCS_GRAYSCALE, 101),
         "cannot decode it (more than 100 scans, more than encoders write)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeightPicture picture;
        std::string reason;
        const bool decoded = decodeHeightPicture(reinterpret_cast<const unsigned char*>(c.file.data()),
                                                 c.file.size(), "", picture, reason);
        EXPECT_EQ(decoded, c.reason.empty()) << reason;
        if (!decoded) {
            EXPECT_EQ(reason, c.reason);
            EXPECT_TRUE(picture.values.empty());
        }
    }
    // The palette's colours, looked up: index 1 everywhere, index 0 once.
    const std::string inside = palettePng(8, 2, 3, 2, 0);
    HeightPicture picture;
    std::string reason;
    ASSERT_TRUE(decodeHeightPicture(reinterpret_cast<const unsigned char*>(inside.data()), inside.size(), "",
                                    picture, reason));
    ASSERT_EQ(picture.channels, 3);
    EXPECT_EQ(std::vector<uint16_t>(picture.values.begin(), picture.values.begin() + 3),
              (std::vector<uint16_t>{10 * 257, 20 * 257, 30 * 257}));
    EXPECT_EQ(std::vector<uint16_t>(picture.values.begin() + (2 * 8 + 3) * 3, picture.values.begin() + (2 * 8 + 3) * 3 + 3),
              (std::vector<uint16_t>{0, 0, 0}));
}

// The 54 bytes of headers of a 24-bit BMP file, `width` a multiple of 4.
std::string bmpHeader(uint32_t width, uint32_t height) {
    std::string bmp = "BM";
    bmp.resize(54, '\0');
    const uint64_t size = 54 + uint64_t(width) * 3 * height;
    const uint32_t fields[][3] = {{2, uint32_t(size), 4}, {10, 54, 4}, {14, 40, 4}, {18, width, 4},
                                  {22, height, 4},        {26, 1, 2},  {28, 24, 2}};
    for (const auto& field : fields)
        for (uint32_t i = 0; i < field[2]; ++i) bmp[field[0] + i] = char(field[1] >> (8 * i));
    return bmp;
}

// A file made as it is read: `start`, then `filler` bytes (or random ones)
// up to `size` in all; counts what it hands over.
struct MadeFile {
    std::string start;
    uint64_t size;
    bool random = false;
    unsigned char filler = 0;
    uint64_t at = 0;
    uint32_t seed = 12345;
};

std::int64_t readMade(void* file, unsigned char* into, std::size_t room) {
    MadeFile& f = *static_cast<MadeFile*>(file);
    std::size_t count = 0;
    for (; count < room && f.at < f.size; ++count, ++f.at) {
        if (f.at < f.start.size()) {
            into[count] = static_cast<unsigned char>(f.start[f.at]);
        } else if (f.random) {
            f.seed = f.seed * 1103515245u + 12345u;
            into[count] = static_cast<unsigned char>(f.seed >> 24);
        } else {
            into[count] = f.filler;
        }
    }
    return std::int64_t(count);
}

// The first bytes decide, before the rest is read: what no decoder here
// reads costs only them, and a picture's headers bound what more is taken.
TEST(PictureReader, TheFirstBytesDecideHowMuchMoreIsRead) {
    const uint64_t endless = uint64_t(1) << 40;
    const std::string notRead =
        "cannot decode it (not a picture it reads; PNG, JPEG, BMP and binary PGM or PPM files are read)";
    // A 2 x 2 grey PNG's header, then a chunk (ancillary, unknown to libpng,
    // so passed over) that claims 2 GiB.
    std::string longChunk = pngHeader(2, 2, 8, 0) + std::string(4, '\0') + "abCd";
    putBig(longChunk, longChunk.size() - 8, 0x7fffffff, 4);
    std::string bmp = bmpHeader(2, 2);
    bmp.resize(70, '\x40');
    const struct {
        const char* name;
        MadeFile file;
        std::string reason;  // "" for one that decodes
        uint64_t most;       // bytes it may take
    } cases[] = {
        {"endless zeros", {"", endless}, notRead, 4096},
        {"endless random bytes", {"", endless, true}, notRead, 4096},
        {"a JPEG's first marker, then endless zeros", {"\xff\xd8\xff", endless},
         "cannot decode it (no picture begins within its first 16,777,216 bytes)", (16u << 20) + 1},
        {"a small PNG whose chunk claims 2 GiB", {longChunk, endless},
         "more than the", (16u << 20) + 4096 + 13},
        {"a small BMP, then endless zeros", {bmp, endless}, "", 4096},
        {"a small PGM, then endless zeros", {"P5 2 2 255\n\1\2\3\4", endless}, "", 4096},
        {"a PGM header whose comment runs on", {"P5 #", endless, false, 'c'},
         "cannot decode it (its header has no width and height from 1 to 1,000,000,000)", 1u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeFile file = c.file;
        HeightPicture picture;
        std::string reason;
        const PictureRead result = readPicture(readMade, &file, "", picture, reason);
        EXPECT_EQ(result, c.reason.empty() ? PictureRead::decoded : PictureRead::refused) << reason;
        if (c.reason.rfind("more than", 0) == 0) {
            const std::string png = " that a 2 x 2 PNG can take)";
            EXPECT_EQ(reason.rfind("cannot decode it (more than the ", 0), 0u) << reason;
            EXPECT_EQ(reason.substr(reason.size() - std::min(reason.size(), png.size())), png);
        } else if (!c.reason.empty()) {
            EXPECT_EQ(reason, c.reason);
        }
        EXPECT_LE(file.at, c.most) << "bytes taken";
    }
}

// The same for the tool, on what lies at hand: devices that never end and a
// sparse file as large as any picture's, each refused after its first bytes,
// at the memory a small picture costs, far from the 2 GiB that reading them
// would take (the sanitizers' own take tens of MiB).
TEST(PictureReader, DevicesAndLargeFilesCostOnlyTheirFirstBytes) {
    const ScratchDir scratch;
    ASSERT_TRUE(writeFile(scratch / "small.pgm", std::string("P5 2 2 255\n\1\2\3\4")));
    ASSERT_TRUE(writeFile(scratch / "sparse.png", std::string()));
    ASSERT_EQ(truncate((scratch / "sparse.png").c_str(), off_t(2) << 30), 0);
    const std::string notRead =
        "cannot decode it (not a picture it reads; PNG, JPEG, BMP and binary PGM or PPM files are read)";
    const struct {
        std::string in;
        std::string reason;
    } cases[] = {
        {scratch / "small.pgm", ""},  // the baseline
        {"/dev/zero", notRead},
        {"/dev/urandom", notRead},
        {scratch / "sparse.png", notRead},
    };
    long baselineKiB = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        struct stat info;
        if (stat(c.in.c_str(), &info) != 0) {
            std::cout << "[ SKIPPED  ] " << c.in << ": not on this system\n";
            continue;
        }
        ChildOptions limited;
        limited.timeoutSeconds = 20;
        const ChildResult r = runChild({makeData, "--height-map", c.in, scratch / "out.bmp"}, "", limited);
        EXPECT_FALSE(r.timedOut);
        if (c.reason.empty()) {
            ASSERT_EQ(r.exitStatus, 0) << r.err;
            baselineKiB = r.peakKiB;
            continue;
        }
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "make_data: " + c.in + ": " + c.reason + "\n");
        std::cout << c.in << ": peak " << r.peakKiB / 1024 << " MiB, a small picture's " << baselineKiB / 1024
                  << " MiB\n";
        EXPECT_LT(r.peakKiB, 256 << 10) << "KiB";
    }
}

// Memory that cannot be had (a small machine, a container's limit) is a
// refusal like any other: one line naming the picture's size, status 2,
// never a crash. Each format at the largest size the program loads, under
// an address-space limit (ulimit -v) that fails its decoding, or for the
// second grey picture the normals after it. The sanitizers reserve more
// address space than any such limit allows, so their builds skip it.
TEST(PictureReader, MemoryThatCannotBeHadIsOneLineAndStatusTwo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
#endif
    const ScratchDir scratch;
    const uint32_t width = 16384, height = 5461;  // 89,473,024 pixels
    const uint64_t pixels = uint64_t(width) * height;
    const auto sparse = [&scratch](const std::string& name, const std::string& start, uint64_t size) {
        EXPECT_TRUE(writeFile(scratch / name, start));
        EXPECT_EQ(truncate((scratch / name).c_str(), off_t(size)), 0);
    };
    const std::string pgm = "P5 16384 5461 255\n";
    sparse("grey.pgm", pgm, pgm.size() + pixels);
    sparse("colour.bmp", bmpHeader(width, height), 54 + 3 * pixels);
    std::string rows(std::size_t(height) * (1 + width), '\0');
    ASSERT_TRUE(writeFile(scratch / "grey.png", pngHeader(width, height, 8, 0) + pngData(rows)));
    std::string().swap(rows);
    ASSERT_TRUE(writeFile(scratch / "grey.jpg", jpegFile(int(width), int(height), JCS_GRAYSCALE, JCS_GRAYSCALE)));
    const struct {
        const char* name;
        int limitMiB;
    } cases[] = {
        {"grey.pgm", 250}, {"grey.pgm", 400}, {"colour.bmp", 250}, {"grey.png", 250}, {"grey.jpg", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.limitMiB) + " MiB");
        const std::string in = scratch / c.name, out = scratch / "out.bmp";
        ChildOptions limited;
        limited.timeoutSeconds = 60;
        const ChildResult r = runChild({"/bin/sh", "-c", "ulimit -v " + std::to_string(c.limitMiB * 1024) +
                                        " && exec \"$0\" \"$@\"", makeData, "--height-map", in, out},
                                       "", limited);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "make_data: " + in + ": not enough memory for 16384 x 5461 pixels\n");
        EXPECT_EQ(readFile(out), "");
    }
}

}  // namespace
