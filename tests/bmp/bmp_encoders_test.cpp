// Pictures as the encoders on this machine write them, decoded exactly as
// ImageMagick decodes them: netpbm's ppmtobmp (colour tables of 1, 4 or 8
// bits, 24 bits, the OS/2 header) and ImageMagick's own run-length output,
// which pads the runs of every row to a multiple of 4 pixels, so that at
// odd widths they reach past the right edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp/bmp_decoder.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

const int widths[] = {1, 3, 5, 7, 13};
constexpr int height = 6;

// Four colours in runs whose length changes from row to row: single pixels
// (absolute runs), pairs, triples and a whole row of one colour (encoded runs).
TestPicture fewColours(int width) {
    const unsigned char colours[4][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {240, 240, 240}};
    TestPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int run = y == height - 1 ? width : 1 + y % 3;
            const unsigned char* c = colours[(x / run + y) % 4];
            picture.rgb.insert(picture.rgb.end(), c, c + 3);
        }
    }
    return picture;
}

// Smooth shades, many more than a colour table holds: pnmquant picks a few.
TestPicture manyColours(int width) {
    TestPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.rgb.push_back(static_cast<unsigned char>(x * 255 / width));
            picture.rgb.push_back(static_cast<unsigned char>(y * 40));
            picture.rgb.push_back(static_cast<unsigned char>((x * y * 7) % 256));
        }
    }
    return picture;
}

// A binary PPM, which stores the top row first.
std::string ppmOf(const TestPicture& picture) {
    std::string ppm = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    const std::size_t row = std::size_t(picture.width) * 3;
    for (int y = picture.height - 1; y >= 0; --y)
        ppm.append(reinterpret_cast<const char*>(&picture.rgb[row * std::size_t(y)]), row);
    return ppm;
}

// ImageMagick's reading of a file: R, G, B bytes, bottom row first.
void imageMagickPixels(const std::string& path, Bytes& pixels) {
    const ChildResult r = runChild({"/usr/bin/env", "convert", path, "-flip", "-depth", "8", "rgb:-"}, "");
    ASSERT_EQ(r.exitStatus, 0) << path << "\n" << r.err;
    pixels.assign(r.out.begin(), r.out.end());
}

TEST(BmpEncoders, WhatTheyWriteDecodesAsImageMagickDecodesIt) {
    // Each reads given.ppm, a picture of at most a table's worth of colours,
    // and writes it whole into out.bmp.
    const struct {
        const char* what;
        const char* command;
    } encoders[] = {
        {"ppmtobmp with a colour table", "ppmtobmp given.ppm >out.bmp"},
        {"ppmtobmp at 24 bits", "ppmtobmp -bpp=24 given.ppm >out.bmp"},
        {"ppmtobmp with the OS/2 header", "ppmtobmp -os2 given.ppm >out.bmp"},
        {"ImageMagick's run-length output", "convert given.ppm -type Palette -compress RLE BMP3:out.bmp"},
    };
    const ScratchDir scratch;
    for (int width : widths) {
        for (bool few : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + " wide, " + (few ? "few colours" : "many colours, cut to 8"));
            const std::string command = few ? "cat >given.ppm" : "pnmquant 8 >given.ppm";
            const std::string ppm = ppmOf(few ? fewColours(width) : manyColours(width));
            const ChildResult r = runChild({"/bin/sh", "-c", command}, ppm, scratch.path());
            ASSERT_EQ(r.exitStatus, 0) << command << "\n" << r.err;
            Bytes given;
            ASSERT_NO_FATAL_FAILURE(imageMagickPixels(scratch / "given.ppm", given));
            ASSERT_EQ(given.size(), std::size_t(width) * height * 3);

            for (const auto& encoder : encoders) {
                SCOPED_TRACE(encoder.what);
                const ChildResult e = runChild({"/bin/sh", "-c", encoder.command}, "", scratch.path());
                ASSERT_EQ(e.exitStatus, 0) << encoder.command << "\n" << e.err;
                const std::string file = readFile(scratch / "out.bmp");
                const Decoded ours = decodeBytes(Bytes(file.begin(), file.end()));
                ASSERT_EQ(ours.error, BmpError::none) << ours.reason;
                EXPECT_EQ(ours.width, width);
                EXPECT_EQ(ours.height, height);
                EXPECT_TRUE(ours.pixels == given);

                Bytes theirs;
                ASSERT_NO_FATAL_FAILURE(imageMagickPixels(scratch / "out.bmp", theirs));
                // ImageMagick misreads its own run-length output one pixel wide (some
                // rows come out in another colour), where ours is the picture it was given.
                if (width == 1 && std::string(encoder.what) == "ImageMagick's run-length output") {
                    EXPECT_FALSE(theirs == given) << "ImageMagick reads it right now: compare with it here too";
                } else {
                    EXPECT_TRUE(ours.pixels == theirs);
                }
            }
        }
    }
}

}  // namespace
