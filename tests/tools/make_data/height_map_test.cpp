// make_data --height-map: normal maps from height maps the test writes itself
// (PGM at 8, 10 and 16 bits, PNG, a colour BMP), compared pixel by pixel with a
// model of the surface's normal, loaded by the program's own loader; each
// setting, asked for by the options the web page would show, giving the
// generator's own map as a BMP and as 16- and 8-bit PNG files read back
// through libpng; what it says of the relief's steepness; make_data --check
// on maps of each kind; and every refusal, with its one line, its status and
// nothing left behind.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bumpmap_facts.h"
#include "normal_maps/convention_check.h"
#include "normal_maps/picture_normals.h"
#include "normal_maps/relief_report.h"
#include "platform/dib_loader.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tools/make_data/height_picture.h"

namespace {

const std::string makeData = MAKE_DATA_EXE;

std::string committedNormalMap() { return std::string(BUMPMAP_SOURCE_DIR "/") + facts::normalMap; }

// How the test stores a height map. The grey forms store the case's level as
// it is; the colour form stores it as green, with red and blue fixed.
enum class Form { pgm8, pgm10, pgm16, png, colourBmp };
const int colourRed = 40, colourBlue = 200;

struct HeightCase {
    const char* name;
    Form form;
    int width, height;
    std::vector<std::string> options;
    double depth;  // what the options make of white, in pixels
    bool wrap;
    // The surface at pixel (x, y), y counted upwards, in levels of the stored
    // form (0 to 255, 1023 or 65535). Whole numbers, so storing it loses
    // nothing.
    int (*level)(int x, int y);
    // How far a byte may be from the model. The generator works in steps of a
    // 16-bit value: a 10-bit level, rescaled to the nearest of those, is off
    // by at most 1/131070 of white, which moves a component by far less than
    // a level but may still tip a value lying at a rounding boundary.
    int tolerance;
    // Red and green at one pixel, against 128: -1 below, 0 equal, +1 above.
    // Height rising to the right lowers red, rising upwards lowers green.
    int probeX, probeY, redSign, greenSign;
};

int flat(int, int) { return 100; }
int rampRight(int x, int) { return 10 + 32 * x; }
int rampUp(int, int y) { return 30 * y; }
// A paraboloid: central differences give its slope exactly.
int dome(int x, int y) { return 65535 - 2000 * ((x - 4) * (x - 4) + (y - 4) * (y - 4)); }
int diagonal(int x, int y) { return 30 * x + 15 * y; }
int rampRightFinely(int x, int) { return 100 + 110 * x; }

double maxLevel(Form form) {
    if (form == Form::pgm10) return 1023;
    return form == Form::pgm16 ? 65535 : 255;
}

// The height, in pixels, that the picture means at (x, y): its luminance as a
// fraction of white (BT.601 weights for colour), times the depth.
double surfaceHeight(const HeightCase& c, int x, int y) {
    const double level = c.level(x, y);
    const double luminance =
        c.form == Form::colourBmp ? 0.299 * colourRed + 0.587 * level + 0.114 * colourBlue : level;
    return luminance / maxLevel(c.form) * c.depth;
}

// The pixel that stands past an edge: the picture repeats (wrap), or its
// edge pixel does (clamp).
int beyond(int i, int count, bool wrap) {
    if (i < 0) return wrap ? count - 1 : 0;
    if (i >= count) return wrap ? 0 : count - 1;
    return i;
}

// The model: the normal (-dh/dx, -dh/dy, 1), normalised, of the surface as
// it runs through the pixel's two neighbours each way. For the planes and the
// paraboloid here that chord has exactly the surface's own slope inside the
// picture; at an edge it is the slope of the surface as the edge rule extends
// it. Biased as (n + 1) / 2 and rounded to the nearest byte.
std::vector<unsigned char> modelNormals(const HeightCase& c) {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const double slopeX = (surfaceHeight(c, beyond(x + 1, c.width, c.wrap), y) -
                                   surfaceHeight(c, beyond(x - 1, c.width, c.wrap), y)) / 2;
            const double slopeY = (surfaceHeight(c, x, beyond(y + 1, c.height, c.wrap)) -
                                   surfaceHeight(c, x, beyond(y - 1, c.height, c.wrap))) / 2;
            const double n[3] = {-slopeX, -slopeY, 1};
            const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1);
            for (double component : n)
                rgb.push_back(static_cast<unsigned char>(std::lround((component / length + 1) / 2 * 255)));
        }
    }
    return rgb;
}

std::string pgm(const HeightCase& c) {
    const bool wide = maxLevel(c.form) > 255;
    // A comment where the format allows one, as editors write them.
    std::string file = "P5\n# a height map\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n" +
                       std::to_string(int(maxLevel(c.form))) + "\n";
    for (int row = 0; row < c.height; ++row) {  // top row first
        for (int x = 0; x < c.width; ++x) {
            const int level = c.level(x, c.height - 1 - row);
            if (wide) file += static_cast<char>(level >> 8);  // most significant byte first
            file += static_cast<char>(level & 0xff);
        }
    }
    return file;
}

// Writes the case's height map under `dir`; answers its path.
std::string writeHeightMap(const HeightCase& c, const std::string& dir) {
    if (c.form == Form::pgm8 || c.form == Form::pgm10 || c.form == Form::pgm16) {
        const std::string path = dir + "/height.pgm";
        EXPECT_TRUE(writeFile(path, pgm(c)));
        return path;
    }
    if (c.form == Form::png) {
        std::vector<unsigned char> grey;
        for (int row = 0; row < c.height; ++row)
            for (int x = 0; x < c.width; ++x)
                grey.push_back(static_cast<unsigned char>(c.level(x, c.height - 1 - row)));
        const std::string path = dir + "/height.png";
        EXPECT_NE(stbi_write_png(path.c_str(), c.width, c.height, 1, grey.data(), c.width), 0);
        return path;
    }
    TestPicture picture{c.width, c.height, {}};  // bottom row first, as the BMP stores it
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            picture.rgb.push_back(static_cast<unsigned char>(colourRed));
            picture.rgb.push_back(static_cast<unsigned char>(c.level(x, y)));
            picture.rgb.push_back(static_cast<unsigned char>(colourBlue));
        }
    }
    const std::string path = dir + "/height.bmp";
    EXPECT_TRUE(writeFile(path, encodeBmp24(picture)));
    return path;
}

uint32_t little(const std::string& bytes, std::size_t at, std::size_t count) {
    uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(HeightMap, NormalsFollowTheSurfaceAndTheProgramLoadsThem) {
    const HeightCase cases[] = {
        {"flat, 5 wide so that the BMP pads its rows", Form::pgm8, 5, 3, {}, 4, false, flat, 0, 2, 1, 0, 0},
        {"rising to the right, edges clamp", Form::pgm8, 8, 4, {}, 4, false, rampRight, 0, 4, 2, -1, 0},
        {"rising to the right, wrapped: the seam falls back", Form::pgm8, 8, 4, {"--wrap"}, 4, true,
         rampRight, 0, 0, 2, +1, 0},
        {"rising to the right at 10 bits", Form::pgm10, 8, 2, {}, 4, false, rampRightFinely, 1, 4, 1, -1, 0},
        {"rising to the top of the picture, PNG", Form::png, 4, 8, {}, 4, false, rampUp, 0, 2, 4, 0, -1},
        {"a dome at 16 bits, deeper", Form::pgm16, 9, 9, {"--depth", "8"}, 8, false, dome, 0, 6, 2, +1, -1},
        {"colour by its luminance, shallow, wrapped", Form::colourBmp, 6, 6, {"--wrap", "--depth", "0.5"},
         0.5, true, diagonal, 0, 2, 2, -1, -1},
        {"a single pixel", Form::pgm8, 1, 1, {}, 4, false, flat, 0, 0, 0, 0, 0},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        const std::string in = writeHeightMap(c, scratch.path());
        const std::string out = scratch / "normals.bmp";
        std::vector<std::string> argv{makeData, "--height-map"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(in);
        argv.push_back(out);
        const ChildResult r = runChild(argv, "");
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.err, "");

        const std::string file = readFile(out);
        ASSERT_GE(file.size(), 54u);
        EXPECT_EQ(little(file, 14, 4), 40u);                         // info header size
        EXPECT_EQ(little(file, 22, 4), static_cast<uint32_t>(c.height));  // positive: bottom row first
        EXPECT_EQ(little(file, 28, 2), 24u);                         // bits per pixel

        ImageRecord* image = loadDibImage(out.c_str());
        ASSERT_NE(image, nullptr);
        const std::vector<unsigned char> made(image->pixels,
                                              image->pixels + std::size_t(image->width) * std::size_t(image->height) * 3);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        freeImageRecord(image);

        // Where the generator holds every height exactly, the model computes
        // the same real numbers, and the bytes must agree exactly.
        const std::vector<unsigned char> want = modelNormals(c);
        ASSERT_EQ(made.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const std::size_t pixel = i / 3, width = std::size_t(c.width);
            ASSERT_LE(std::abs(int(made[i]) - int(want[i])), c.tolerance)
                << int(made[i]) << " against " << int(want[i]) << ": "
                << "pixel " << pixel % width << ", " << pixel / width << " (from the bottom), channel " << i % 3;
        }

        const unsigned char* probe = &made[(std::size_t(c.probeY) * std::size_t(c.width) + std::size_t(c.probeX)) * 3];
        const auto side = [](int byte) { return (byte > 128) - (byte < 128); };
        EXPECT_EQ(side(probe[0]), c.redSign) << "red " << int(probe[0]);
        EXPECT_EQ(side(probe[1]), c.greenSign) << "green " << int(probe[1]);
        if (c.redSign == 0 && c.greenSign == 0) {
            EXPECT_EQ(int(probe[2]), 255);
        }
    }
}

uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A PNG file's samples, top row first, 16-bit (8-bit values v as v * 257),
// after its header is checked: RGB, `bits` a channel, not interlaced.
std::vector<uint16_t> pngSamples(const std::string& file, int width, int height, int bits) {
    EXPECT_GE(file.size(), 33u);
    if (file.size() < 33) return {};
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(file.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(file, 16), uint32_t(width));
    EXPECT_EQ(bigEndian(file, 20), uint32_t(height));
    EXPECT_EQ(int(file[24]), bits) << "bits a channel";
    EXPECT_EQ(int(file[25]), 2) << "colour type: RGB";
    EXPECT_EQ(int(file[28]), 0) << "interlace";
    HeightPicture picture;
    std::string reason;
    EXPECT_TRUE(decodeHeightPicture(reinterpret_cast<const unsigned char*>(file.data()), file.size(), "", picture,
                                    reason))
        << reason;
    EXPECT_EQ(picture.channels, 3);
    return picture.values;
}

// Whitespace-separated words, as a shell splits the options the page shows.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> list;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        list.push_back(text.substr(at, end - at));
        at = end;
    }
    return list;
}

// The command the web page shows for its settings gives the map the page
// makes with the same generator: the same bytes, as a BMP and as 16- and
// 8-bit PNG files, with the same lines on the relief.
TEST(HeightMap, EachSettingGivesTheGeneratorsMapInEachForm) {
    // A colour picture of 16 bits a channel, 11 x 7: odd sides, so that a
    // swapped axis or a row turned the wrong way shows.
    const int width = 11, height = 7;
    std::vector<uint16_t> values;
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
    uint32_t state = 12345;
    for (int i = 0; i < width * height * 3; ++i) {
        state = state * 1664525u + 1013904223u;
        values.push_back(uint16_t(uint32_t(i) * 700 % 30000 + (state >> 20)));
        ppm += static_cast<char>(values.back() >> 8);
        ppm += static_cast<char>(values.back() & 0xff);
    }
    const PictureSamples samples{values.data(), width, height, 3};

    // Depth, filter, wrap, green down, invert.
    const HeightMapSettings cases[] = {
        HeightMapSettings(),
        {12, SlopeFilter::sobel, false, false, false},
        {4, SlopeFilter::scharr, true, true, true},
        {0.3, SlopeFilter::central, false, true, false},
        {1.0 / 3, SlopeFilter::sobel, true, false, true},
    };
    const ScratchDir scratch;
    ASSERT_TRUE(writeFile(scratch / "height.ppm", ppm));
    for (const HeightMapSettings& s : cases) {
        const std::vector<std::string> options = words(heightMapOptions(s));
        SCOPED_TRACE("make_data --height-map " + heightMapOptions(s));
        double steepest = 0;
        const std::vector<unsigned char> want8 = pictureNormalMap(samples, s, &steepest);
        const std::vector<uint16_t> want16 = pictureNormalMap16(samples, s);
        const struct {
            const char* out;
            std::vector<std::string> more;
            int bits;  // 0 for the BMP
        } forms[] = {{"normals.bmp", {}, 0}, {"normals.png", {}, 16}, {"NORMALS.PNG", {"--bits", "8"}, 8}};
        for (const auto& form : forms) {
            SCOPED_TRACE(form.out);
            std::vector<std::string> argv{makeData, "--height-map"};
            argv.insert(argv.end(), options.begin(), options.end());
            argv.insert(argv.end(), form.more.begin(), form.more.end());
            argv.push_back(scratch / "height.ppm");
            argv.push_back(scratch / form.out);
            const ChildResult r = runChild(argv, "");
            ASSERT_EQ(r.exitStatus, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, reliefReport(steepest, s.depth));
            const std::string file = readFile(scratch / form.out);
            if (form.bits == 0) {
                ImageRecord* image = loadDibImage((scratch / form.out).c_str());
                ASSERT_NE(image, nullptr);
                EXPECT_TRUE(std::vector<unsigned char>(image->pixels, image->pixels + want8.size()) == want8);
                freeImageRecord(image);
            } else if (form.bits == 16) {
                EXPECT_TRUE(pngSamples(file, width, height, 16) == madeMapSamples(want16, width, height));
            } else {
                EXPECT_TRUE(pngSamples(file, width, height, 8) == madeMapSamples(want8, width, height));
            }
        }
    }
}

// A grey PGM of 16 bits, top row first, from a level per pixel.
std::string pgm16(int width, int height, int (*level)(int x, int y)) {
    std::string file = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const int value = level(x, height - 1 - row);
            file += static_cast<char>(value >> 8);
            file += static_cast<char>(value & 0xff);
        }
    }
    return file;
}

int evenGrey(int, int) { return 30000; }
// 1040 levels a pixel: at the default depth a slope of 4 * 1040 / 65535.
int gentleSlope(int x, int) { return 1040 * x; }
// Black and white in stripes two pixels wide: a slope of 2 at the default depth.
int stripes(int x, int) { return x / 2 % 2 == 0 ? 0 : 65535; }

TEST(HeightMap, SaysHowSteepTheReliefIsAndADepthThatShowsAShallowOne) {
    const struct {
        const char* name;
        int (*level)(int x, int y);
        std::vector<std::string> options;
        std::string out;  // the whole of standard output
    } cases[] = {
        {"flat", evenGrey, {},
         "steepest normal 0.0 degrees from flat\n"
         "the height map is flat: no --depth gives it a relief\n"},
        {"a smooth gradient: atan(4 * 1040 / 65535)", gentleSlope, {},
         "steepest normal 3.6 degrees from flat\n"
         "a relief that shallow hardly shows: --depth 36 would tilt it 30 degrees\n"},
        {"the same at the depth suggested", gentleSlope, {"--depth", "36"},
         "steepest normal 29.7 degrees from flat\n"},
        {"sharp steps: atan(2)", stripes, {}, "steepest normal 63.4 degrees from flat\n"},
        {"sharp steps, shallower: atan(1/4)", stripes, {"--depth", "0.5"},
         "steepest normal 14.0 degrees from flat\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        ASSERT_TRUE(writeFile(scratch / "height.pgm", pgm16(64, 4, c.level)));
        std::vector<std::string> argv{makeData, "--height-map"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(scratch / "height.pgm");
        argv.push_back(scratch / "normals.bmp");
        const ChildResult r = runChild(argv, "");
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// The names in a folder, to show that a failed run leaves nothing in it.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(HeightMap, RefusesWithOneLineAndLeavesNothingBehind) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    ASSERT_TRUE(writeFile(dir + "/good.pgm", std::string("P5\n2 2\n255\n\1\2\3\4")));
    ASSERT_TRUE(writeFile(dir + "/empty.png", std::string()));
    ASSERT_TRUE(writeFile(dir + "/words.png", std::string("not a picture at all")));
    ASSERT_TRUE(writeFile(dir + "/short.pgm", std::string("P5\n4 4\n255\n\1\2\3")));
    ASSERT_TRUE(writeFile(dir + "/sideless.pgm", std::string("P5\n4 x\n255\n")));
    ASSERT_TRUE(writeFile(dir + "/deep.pgm", std::string("P5\n1 1\n65536\n\1\2")));
    ASSERT_TRUE(writeFile(dir + "/over.pgm", std::string("P5\n2 1\n100\n\5\310")));
    // Only the header: the size is refused before any pixel is looked for.
    ASSERT_TRUE(writeFile(dir + "/wide.pgm", std::string("P5\n16385 1\n255\n")));
    ASSERT_TRUE(writeFile(dir + "/vast.pgm", std::string("P5\n16384 5462\n255\n")));
    std::filesystem::create_directory(dir + "/folder");
    std::filesystem::create_directory(dir + "/folder.png");
    const std::set<std::string> before = namesIn(dir);

    const std::string good = dir + "/good.pgm", out = dir + "/out.bmp";
    const std::string depthRule = ": the depth must be a number above 0 and at most 1,000,000";
    const struct {
        std::vector<std::string> arguments;
        std::string message;  // the whole of standard error
    } cases[] = {
        {{"--height-map", dir + "/none.png", out}, dir + "/none.png: cannot read it (No such file or directory)"},
        {{"--height-map", dir + "/folder", out}, dir + "/folder: cannot read it (Is a directory)"},
        {{"--height-map", dir + "/empty.png", out}, dir + "/empty.png: the file is empty"},
        {{"--height-map", dir + "/words.png", out},
         dir + "/words.png: cannot decode it (not a picture it reads; PNG, JPEG, BMP and binary PGM or PPM "
               "files are read)"},
        {{"--height-map", dir + "/short.pgm", out},
         dir + "/short.pgm: cannot decode it (the file ends before its pixels do, after 3 of 16 bytes)"},
        {{"--height-map", dir + "/sideless.pgm", out},
         dir + "/sideless.pgm: cannot decode it (its header has no width and height from 1 to 1,000,000,000)"},
        {{"--height-map", dir + "/deep.pgm", out},
         dir + "/deep.pgm: cannot decode it (its header has no maximum value from 1 to 65,535)"},
        {{"--height-map", dir + "/over.pgm", out},
         dir + "/over.pgm: cannot decode it (a sample of 200 is above the maximum of 100)"},
        {{"--height-map", dir + "/wide.pgm", out},
         dir + "/wide.pgm: 16385 x 1 pixels is not a size the program loads (1 to 16,384 a side, at "
               "most 89,478,485 pixels in all)"},
        {{"--height-map", dir + "/vast.pgm", out},
         dir + "/vast.pgm: 16384 x 5462 pixels is not a size the program loads (1 to 16,384 a side, at "
               "most 89,478,485 pixels in all)"},
        {{"--height-map", good, dir + "/no/out.bmp"},
         dir + "/no/out.bmp: cannot write it (No such file or directory)"},
        {{"--height-map", good, dir + "/folder"}, dir + "/folder: is a folder, not a file: it is left as it is"},
        {{"--height-map", good, out, "--depth"}, "--depth: needs a value"},
        {{"--height-map", "--depth", "0", good, out}, "--depth 0" + depthRule},
        {{"--height-map", "--depth", "-2", good, out}, "--depth -2" + depthRule},
        {{"--height-map", "--depth", "nan", good, out}, "--depth nan" + depthRule},
        {{"--height-map", "--depth", "inf", good, out}, "--depth inf" + depthRule},
        {{"--height-map", "--depth", "4mm", good, out}, "--depth 4mm" + depthRule},
        {{"--height-map", "--depth", "", good, out}, "--depth " + depthRule},
        {{"--height-map", "--depth", "2e6", good, out}, "--depth 2e6" + depthRule},
        {{"--height-map", "--warp", good, out}, "--warp: unknown option"},
        {{"--height-map", good, out, "--filter"}, "--filter: needs a value"},
        {{"--height-map", "--filter", "box", good, out}, "--filter box: the filter must be central, sobel or scharr"},
        {{"--height-map", "--filter", "Sobel", good, out},
         "--filter Sobel: the filter must be central, sobel or scharr"},
        {{"--height-map", "--green", "sideways", good, out}, "--green sideways: green must be up or down"},
        {{"--height-map", good, out, "--green"}, "--green: needs a value"},
        {{"--height-map", "--bits", "12", good, dir + "/out.png"}, "--bits 12: the bits must be 16 or 8"},
        {{"--height-map", "--bits", "8", good, out},
         "--bits: goes only with an OUT ending in .png (a BMP has 8 bits a channel)"},
        {{"--height-map", "--bits", "16", good, dir + "/out.png.bmp"},
         "--bits: goes only with an OUT ending in .png (a BMP has 8 bits a channel)"},
        {{"--height-map", good, dir + "/folder.png"},
         dir + "/folder.png: is a folder, not a file: it is left as it is"},
        {{"--height-map", "", out}, "IN: the name is empty"},
        {{"--height-map", good, ""}, "OUT: the name is empty"},
        {{"--wrap", dir}, "--wrap: goes only with --height-map"},
        {{"--depth", "2", dir}, "--depth: goes only with --height-map"},
        {{"--invert", "--filter", "sobel", dir}, "--invert: goes only with --height-map"},
        {{"--green", "down"}, "--green: goes only with --height-map"},
        {{"--bits", "8", dir}, "--bits: goes only with --height-map"},
        {{"--check", "--height-map", good, out}, "--check: cannot go with --height-map"},
        {{"--check", "--depth", "8", good}, "--depth: goes only with --height-map"},
        {{"--check", good, ""}, "MAP: the name is empty"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{makeData};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.message);
        const ChildResult r = runChild(argv, "");
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "make_data: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(namesIn(dir), before);
    }
}

TEST(HeightMap, AWrongCommandLineGetsTheUsage) {
    const std::vector<std::string> cases[] = {
        {"--height-map"},
        {"--height-map", "in.png"},
        {"--height-map", "in.png", "out.bmp", "more.bmp"},
        {"one", "two"},
        {"--check"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> argv{makeData};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const ChildResult r = runChild(argv, "");
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err.rfind("usage: make_data [DIR]\n", 0), 0u) << r.err;
    }
    const ChildResult help = runChild({makeData, "--help"}, "");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("usage: make_data [DIR]\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

int roundHill(int x, int y) { return std::max(0, int(std::lround(50000 - 2400 * std::hypot(x - 15.5, y - 15.5)))); }

// make_data --check over maps of each kind: each map's line, in order, on the
// stream it belongs to, and the status that sums them up.
TEST(HeightMap, CheckSaysHowEachMapReadsAndSumsItUpInItsStatus) {
    const ScratchDir scratch;
    ASSERT_TRUE(writeFile(scratch / "hill.pgm", pgm16(32, 32, roundHill)));
    const std::vector<std::string> maps[] = {
        {"up.bmp"}, {"--green", "down", "down.png"}, {"--filter", "sobel", "--bits", "8", "sobel.png"}};
    for (const std::vector<std::string>& made : maps) {
        std::vector<std::string> argv{makeData, "--height-map", "--depth", "8"};
        argv.insert(argv.end(), made.begin(), made.end() - 1);
        argv.push_back(scratch / "hill.pgm");
        argv.push_back(scratch / made.back());
        const ChildResult r = runChild(argv, "");
        ASSERT_EQ(r.exitStatus, 0) << r.err;
    }
    const std::string shipped = committedNormalMap();
    const std::string white = std::string(BUMPMAP_SOURCE_DIR "/") + facts::colourPicture;
    const std::string up = scratch / "up.bmp", down = scratch / "down.png", sobel = scratch / "sobel.png";
    const std::string grey = scratch / "hill.pgm", missing = scratch / "missing.png";
    const std::string sound = "; of 1,024 texels, 0 (0.0%) are more than 5% off unit length and 0 (0.0%) have blue "
                              "below 128";
    const struct {
        std::vector<std::string> maps;
        int status;
        // Each line of standard output begins with one of these, in order;
        // `sound` lines end as a map with no fault does.
        std::vector<std::string> out;
        std::vector<bool> sound;
        std::string err;
    } cases[] = {
        {{up}, 0, {up + ": reads as green up (curl "}, {true}, ""},
        {{shipped, sobel}, 0, {shipped + ": reads as green up (curl ", sobel + ": reads as green up (curl "},
         {false, true}, ""},
        {{up, down}, 1, {up + ": reads as green up (curl ", down + ": reads as green down (curl "}, {true, true}, ""},
        {{white}, 1,
         {white + ": can't tell (no relief that varies in both directions); of 4,096 texels, 4,096 (100.0%) are "
                  "more than 5% off unit length and 0 (0.0%) have blue below 128"},
         {false}, ""},
        {{grey, down}, 2, {down + ": reads as green down (curl "}, {true},
         "make_data: " + grey + ": is a grey picture: a normal map has red, green and blue\n"},
        {{missing, up}, 2, {up + ": reads as green up (curl "}, {true},
         "make_data: " + missing + ": cannot read it (No such file or directory)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{makeData, "--check"};
        argv.insert(argv.end(), c.maps.begin(), c.maps.end());
        SCOPED_TRACE(c.maps.front() + (c.maps.size() > 1 ? " and " + c.maps.back() : ""));
        const ChildResult r = runChild(argv, "");
        EXPECT_EQ(r.exitStatus, c.status);
        EXPECT_EQ(r.err, c.err);
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(r.out.substr(at, end - at));
        ASSERT_EQ(lines.size(), c.out.size()) << r.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(c.out[i], 0), 0u) << lines[i];
            if (c.sound[i]) {
                EXPECT_EQ(lines[i].substr(lines[i].size() - std::min(lines[i].size(), sound.size())), sound);
            }
        }
    }
}

}  // namespace
