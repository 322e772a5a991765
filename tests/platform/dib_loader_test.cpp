// The file loader: what it writes to standard error for each kind of refusal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dib_loader.h"
#include "tests/support/bmp_builder.h"

namespace {

// Runs loadDibImage with standard error sent to a file, and answers what it wrote.
std::string loadCapturingErrors(const std::string& path, ImageRecord** image) {
    std::fflush(stderr);
    char captureName[] = "/tmp/dib_loader_stderr_XXXXXX";
    const int capture = mkstemp(captureName);
    const int saved = dup(2);
    dup2(capture, 2);
    *image = loadDibImage(path.c_str());
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    lseek(capture, 0, SEEK_SET);
    char buffer[512];
    for (ssize_t n; (n = read(capture, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(capture);
    unlink(captureName);
    return text;
}

std::string scratchDir() {
    char name[] = "/tmp/dib_loader_XXXXXX";
    return mkdtemp(name) ? name : "/tmp";
}

TEST(DibLoaderTest, EachRefusalWritesItsOneMessage) {
    const std::string dir = scratchDir();
    BmpFields v5;
    v5.headerSize = 124;
    v5.pixels = {1, 2, 3, 0};
    BmpFields twoPlanes;
    twoPlanes.planes = 2;
    twoPlanes.pixels = {1, 2, 3, 0};
    ASSERT_TRUE(writeFile(dir + "/empty.bmp", {}));
    ASSERT_TRUE(writeFile(dir + "/v5.bmp", buildBmp(v5)));
    ASSERT_TRUE(writeFile(dir + "/planes.bmp", buildBmp(twoPlanes)));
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
        {dir + "/missing%s%n.bmp", "Error: Failed to open DIB file " + dir + "/missing%s%n.bmp.\n"},
        {dir + "/empty.bmp", "Error: Failed to open DIB file " + dir + "/empty.bmp.\n"},
        {dir, "Error: Failed to open DIB file " + dir + ".\n"},  // a folder
        {dir + "/v5.bmp", "Error: Unknown DIB file format.\n"},
        {dir + "/planes.bmp", "Error: Image file conversion error.\n"},
        {dir + "/big.bmp", "Error: Image file conversion error.\n"},
    };
    for (const auto& c : cases) {
        ImageRecord* image = nullptr;
        EXPECT_EQ(loadCapturingErrors(c.path, &image), c.message);
        EXPECT_EQ(image, nullptr) << c.path;
    }
    for (const char* name : {"empty.bmp", "v5.bmp", "planes.bmp", "big.bmp"}) unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

TEST(DibLoaderTest, ReadsAGoodFileSilently) {
    const std::string dir = scratchDir();
    BmpFields f;
    f.width = 2;
    f.pixels = {10, 20, 30, 40, 50, 60, 0, 0};
    const std::string path = dir + "/good.bmp";
    ASSERT_TRUE(writeFile(path, buildBmp(f)));
    ImageRecord* image = nullptr;
    EXPECT_EQ(loadCapturingErrors(path, &image), "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(std::vector<unsigned char>(image->pixels, image->pixels + 6),
              (std::vector<unsigned char>{30, 20, 10, 60, 50, 40}));
    std::free(image->pixels);
    std::free(image);
    unlink(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
