// The conversions the manual offers for a picture of one's own
// (docs/own-pictures.md): ImageMagick's BMP3: and netpbm's ppmtobmp write
// files that the program's decoder reads pixel for pixel, and ImageMagick's
// plain BMP: writes a newer header, which it refuses on purpose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bmp_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// A binary PPM of the picture: top row first.
std::string ppm(const TestPicture& picture) {
    std::string file = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    for (int row = picture.height - 1; row >= 0; --row) {
        const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width) * 3;
        file.append(reinterpret_cast<const char*>(&picture.rgb[start]), static_cast<std::size_t>(picture.width) * 3);
    }
    return file;
}

// Three colours, 5 pixels wide: the encoders write a colour table and pad
// every row.
TestPicture fewColours() {
    TestPicture picture{5, 3, {}};
    const unsigned char colours[3][3] = {{200, 30, 10}, {20, 180, 90}, {10, 20, 250}};
    for (int i = 0; i < 15; ++i) picture.rgb.insert(picture.rgb.end(), colours[i % 3], colours[i % 3] + 3);
    return picture;
}

TEST(UserPictures, TheSuggestedConversionsLoadAndThePlainBmpFormIsRefused) {
    const struct {
        const char* name;
        TestPicture picture;
    } pictures[] = {
        // 300 colours: more than a colour table holds, so 24 bits a pixel.
        {"many colours", makeTestPicture(20, 15)},
        {"three colours", fewColours()},
    };
    const struct {
        const char* command;  // run in the folder that holds pic.png
        bool loads;
    } conversions[] = {
        {"convert pic.png BMP3:out.bmp", true},
        {"pngtopnm pic.png | ppmtobmp -windows > out.bmp", true},
        {"convert pic.png BMP:out.bmp", false},
    };
    for (const auto& p : pictures) {
        for (const auto& c : conversions) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.command);
            const ScratchDir scratch;
            ASSERT_TRUE(writeFile(scratch / "pic.ppm", ppm(p.picture)));
            const std::string command = std::string("convert pic.ppm pic.png && ") + c.command;
            const ChildResult r = runChild({"/bin/sh", "-c", command}, "", scratch.path());
            ASSERT_EQ(r.exitStatus, 0) << r.err;

            const std::string file = readFile(scratch / "out.bmp");
            const Decoded decoded = decodeBytes(std::vector<unsigned char>(file.begin(), file.end()));
            if (!c.loads) {
                EXPECT_EQ(decoded.error, BmpError::unknownHeaderSize);
                continue;
            }
            ASSERT_EQ(decoded.error, BmpError::none);
            EXPECT_EQ(decoded.width, p.picture.width);
            EXPECT_EQ(decoded.height, p.picture.height);
            EXPECT_TRUE(decoded.pixels == p.picture.rgb) << "the pixels differ";
        }
    }
}

}  // namespace
