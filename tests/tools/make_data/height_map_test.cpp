// make_data --height-map: normal maps from height maps the test writes itself
// (PGM at 8, 10 and 16 bits, PNG, a colour BMP), compared pixel by pixel with a
// model of the surface's normal, loaded by the program's own loader; what it
// says of the relief's steepness; and every refusal, with its one line, its
// status and nothing left behind.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dib_loader.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string makeData = MAKE_DATA_EXE;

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
        {{"--wrap", dir}, "--wrap: goes only with --height-map"},
        {{"--depth", "2", dir}, "--depth: goes only with --height-map"},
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

}  // namespace
