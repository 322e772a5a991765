// The file loader: what it writes to standard error for each kind of refusal:
// the message, then a line that names the file and says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dib_loader.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs loadDibImage and answers what it wrote to standard error.
std::string loadCapturingErrors(const std::string& path, ImageRecord** image) {
    OutputCapture err = startCapture(2);
    *image = loadDibImage(path.c_str());
    return stopCapture(err);
}

TEST(DibLoader, EachRefusalWritesItsMessageThenTheFileAndTheReason) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    BmpFields v5;
    v5.headerSize = 124;
    v5.pixels = {1, 2, 3, 0};
    BmpFields twoPlanes;
    twoPlanes.planes = 2;
    twoPlanes.pixels = {1, 2, 3, 0};
    // Run-length data that stops inside an absolute run at the start of the second row.
    BmpFields cutRle;
    cutRle.width = 4;
    cutRle.height = 2;
    cutRle.bitCount = 8;
    cutRle.compression = 1;
    cutRle.colourCount = 2;
    cutRle.palette = {0x000000, 0xffffff};
    cutRle.pixels = {4, 1, 0, 0, 0, 4, 1, 0};
    ASSERT_TRUE(writeFile(dir + "/empty.bmp", std::string()));
    ASSERT_TRUE(writeFile(dir + "/v5.bmp", buildBmp(v5)));
    ASSERT_TRUE(writeFile(dir + "/planes.bmp", buildBmp(twoPlanes)));
    ASSERT_TRUE(writeFile(dir + "/cut.bmp", buildBmp(cutRle)));
    // A sparse file just over the cap: refused before anything is read.
    const int big = open((dir + "/big.bmp").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(big, 0);
    ASSERT_EQ(ftruncate(big, off_t(bmpMaxFileBytes + 1)), 0);
    close(big);

    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        // The name is written as given, never read as a format.
        {dir + "/missing%s%n.bmp", "Error: Failed to open DIB file " + dir + "/missing%s%n.bmp.\n" + dir +
                                       "/missing%s%n.bmp: the file could not be read\n"},
        {dir + "/empty.bmp",
         "Error: Failed to open DIB file " + dir + "/empty.bmp.\n" + dir + "/empty.bmp: the file is empty\n"},
        {dir, "Error: Failed to open DIB file " + dir + ".\n" + dir + ": not a regular file\n"},  // a folder
        {dir + "/v5.bmp", "Error: Unknown DIB file format.\n" + dir +
                              "/v5.bmp: an info header of 124 bytes (only the 40-byte and the 12-byte OS/2 "
                              "headers are read)\n"},
        {dir + "/planes.bmp",
         "Error: Image file conversion error.\n" + dir + "/planes.bmp: 2 colour planes, not 1\n"},
        {dir + "/cut.bmp", "Error: Image file conversion error.\n" + dir +
                               "/cut.bmp: the data ends inside an absolute run of 4 pixels at row 1, "
                               "column 0 (picture 4 by 2)\n"},
        {dir + "/big.bmp", "Error: Image file conversion error.\n" + dir +
                               "/big.bmp: the file is larger than the 358,962,516 bytes that the largest "
                               "picture needs\n"},
    };
    for (const auto& c : cases) {
        ImageRecord* image = nullptr;
        EXPECT_EQ(loadCapturingErrors(c.path, &image), c.message);
        EXPECT_EQ(image, nullptr) << c.path;
    }
}

TEST(DibLoader, ReadsAGoodFileSilently) {
    const ScratchDir scratch;
    BmpFields f;
    f.width = 2;
    f.pixels = {10, 20, 30, 40, 50, 60, 0, 0};
    const std::string path = scratch / "good.bmp";
    ASSERT_TRUE(writeFile(path, buildBmp(f)));
    ImageRecord* image = nullptr;
    EXPECT_EQ(loadCapturingErrors(path, &image), "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(std::vector<unsigned char>(image->pixels, image->pixels + 6),
              (std::vector<unsigned char>{30, 20, 10, 60, 50, 40}));
    freeImageRecord(image);
}

}  // namespace
