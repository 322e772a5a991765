// The committed pictures under Data/: the generator writes exactly these
// bytes, the files are plain 24-bit BMPs, and they decode into a white colour
// texture and a normal map of unit normals with visible relief.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bumpmap_facts.h"
#include "bmp/bmp_decoder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string makeData = MAKE_DATA_EXE;
const std::string committed = std::string(BUMPMAP_SOURCE_DIR) + "/Data/";

uint32_t little(const std::string& bytes, std::size_t at, std::size_t count) {
    uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Decodes a committed file with the program's own decoder; the record's
// blocks are released when the holder goes out of scope.
struct Decoded {
    ImageRecord* image = nullptr;
    ~Decoded() { freeImageRecord(image); }
};

void decodeCommitted(const char* name, Decoded& decoded) {
    const std::string file = readFile(committed + name);
    ASSERT_FALSE(file.empty()) << name;
    ASSERT_EQ(decodeDibImage(reinterpret_cast<const unsigned char*>(file.data()), file.size(), &decoded.image),
              BmpError::none)
        << name;
    ASSERT_NE(decoded.image, nullptr);
}

const char* const pictureNames[] = {facts::colourPictureName, facts::normalMapName};

TEST(MakeData, WritesExactlyTheCommittedFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string outputUnderTemp;  // where the files should appear
        bool earlierFiles;            // other files stand there already and are replaced
    };
    const Case cases[] = {
        {"directory given", {"out"}, "out/", false},
        {"nested directory made on the way", {"a/b"}, "a/b/", false},
        {"default directory", {}, "Data/", false},
        {"over an earlier run's files", {"out"}, "out/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        const std::string& temp = scratch.path();
        if (c.earlierFiles) {
            std::filesystem::create_directories(temp + "/" + c.outputUnderTemp);
            for (const char* name : pictureNames)
                ASSERT_TRUE(writeFile(temp + "/" + c.outputUnderTemp + name, std::string("an old picture")));
        }
        std::vector<std::string> argv{makeData};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const ChildResult r = runChild(argv, "", temp);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        for (const char* name : pictureNames) {
            const std::string made = readFile(temp + "/" + c.outputUnderTemp + name);
            const std::string want = readFile(committed + name);
            ASSERT_FALSE(want.empty()) << name << " is not committed";
            // Not EXPECT_EQ on the strings: a mismatch would print 200 KB.
            EXPECT_EQ(made.size(), want.size()) << name;
            EXPECT_TRUE(made == want) << name << " differs from the committed file";
        }
    }
}

TEST(MakeData, ReportsAnOutputItCannotWrite) {
    const ScratchDir scratch;
    const std::string& temp = scratch.path();
    ASSERT_TRUE(writeFile(temp + "/plain", "a file, not a directory"));
    const ChildResult r = runChild({makeData, temp + "/plain/out"}, "");
    EXPECT_EQ(r.exitStatus, 1);
    // The reason in parentheses is the system's own, worded per platform.
    const std::string line =
        "make_data: " + temp + "/plain/out/" + facts::colourPictureName + ": cannot write it (";
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
}

// An empty DIR, as a script's unset variable gives it, names no folder: taken
// as one, it would put the pictures in the root folder.
TEST(MakeData, RefusesAnEmptyDir) {
    const ScratchDir scratch;
    const ChildResult r = runChild({makeData, ""}, "", scratch.path());
    EXPECT_EQ(r.exitStatus, 2);
    // One line, ended as the platform ends lines (CR LF on Windows).
    EXPECT_EQ(r.err.substr(0, r.err.find_first_of("\r\n")), "make_data: DIR: the name is empty");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// Checked without the decoder, which may accept more than the loader relies on.
TEST(CommittedPictures, AreUncompressed24BitFilesStoredBottomRowFirst) {
    struct Case {
        const char* name;
        uint32_t size;
    };
    const Case cases[] = {{facts::colourPictureName, 64}, {facts::normalMapName, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = readFile(committed + c.name);
        const uint32_t rowBytes = (c.size * 3 + 3) / 4 * 4;
        ASSERT_EQ(file.size(), 54 + rowBytes * c.size);
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(little(file, 2, 4), file.size());  // file size
        EXPECT_EQ(little(file, 10, 4), 54u);         // pixel data offset
        EXPECT_EQ(little(file, 14, 4), 40u);         // info header size
        EXPECT_EQ(little(file, 18, 4), c.size);      // width
        EXPECT_EQ(little(file, 22, 4), c.size);      // height, positive: bottom row first
        EXPECT_EQ(little(file, 26, 2), 1u);          // planes
        EXPECT_EQ(little(file, 28, 2), 24u);         // bits per pixel
        EXPECT_EQ(little(file, 30, 4), 0u);          // no compression
        EXPECT_EQ(little(file, 46, 4), 0u);          // no colour table
    }
}

TEST(CommittedPictures, WhiteDecodesToWhiteEverywhere) {
    Decoded white;
    decodeCommitted(facts::colourPictureName, white);
    ASSERT_EQ(white.image->width, 64);
    ASSERT_EQ(white.image->height, 64);
    const unsigned char* p = white.image->pixels;
    for (int i = 0; i < 64 * 64 * 3; ++i) ASSERT_EQ(p[i], 255) << "byte " << i;
}

// The normal stored at texel (x, y), y counted from the bottom row, unbiased.
void normalAt(const ImageRecord& map, int x, int y, double n[3]) {
    const unsigned char* texel =
        map.pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) + static_cast<std::size_t>(x)) * 3;
    for (int i = 0; i < 3; ++i) n[i] = texel[i] / 127.5 - 1;
}

TEST(CommittedPictures, NormalMapHoldsUnitOutwardNormalsWithRelief) {
    Decoded decoded;
    decodeCommitted(facts::normalMapName, decoded);
    const ImageRecord& map = *decoded.image;
    ASSERT_EQ(map.width, 256);
    ASSERT_EQ(map.height, 256);

    // Each byte is the exact biased value rounded, off by at most half a step,
    // so each unbiased component is off by at most 1/255 and the length by at
    // most sqrt(3)/255.
    const double lengthTolerance = std::sqrt(3.0) / 255 + 1e-9;
    const double pi = std::acos(-1.0);
    int tilted = 0, flat = 0, steep = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            double n[3];
            normalAt(map, x, y, n);
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            ASSERT_NEAR(length, 1.0, lengthTolerance) << "texel " << x << ", " << y;
            ASSERT_GT(n[2], 0.0) << "texel " << x << ", " << y << " faces into the cube";
            const double tilt = std::acos(std::min(n[2] / length, 1.0)) * 180 / pi;
            if (tilt < 2) ++flat;
            if (tilt > 10) ++tilted;
            if (tilt > 30) ++steep;
        }
    }
    const int texels = 256 * 256;
    // Flat tile tops and grooves read cleanly under the light; bevels and
    // rivets give the shading that shows the relief.
    EXPECT_GT(flat, texels * 4 / 10) << "flat texels";
    EXPECT_GT(tilted, texels / 5) << "texels tilted by more than 10 degrees";
    EXPECT_GT(steep, texels / 20) << "texels tilted by more than 30 degrees";
}

// The bevels of the bottom-left tile lean away from its middle: red follows s
// (columns to the right) and green follows t (rows upwards, the first decoded
// row being the bottom). A flipped sign or row order turns these round.
TEST(CommittedPictures, NormalMapLeansAlongTheTangentFrame) {
    Decoded decoded;
    decodeCommitted(facts::normalMapName, decoded);
    struct Case {
        const char* where;
        int x, y;
        int redSign, greenSign;
    };
    const Case cases[] = {
        {"left bevel", 4, 32, -1, 0},
        {"right bevel", 59, 32, +1, 0},
        {"bottom bevel", 32, 4, 0, -1},
        {"top bevel", 32, 59, 0, +1},
        {"flat top", 16, 16, 0, 0},
    };
    const double level = 1.5 / 255;  // within rounding of zero
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        double n[3];
        normalAt(*decoded.image, c.x, c.y, n);
        for (int i = 0; i < 2; ++i) {
            const int sign = i == 0 ? c.redSign : c.greenSign;
            if (sign == 0)
                EXPECT_NEAR(n[i], 0.0, level) << "component " << i;
            else
                EXPECT_GT(n[i] * sign, 0.3) << "component " << i;
        }
    }
}

}  // namespace
