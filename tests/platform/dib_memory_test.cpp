// The file loader when the memory a picture needs cannot be had: for the
// file's bytes, or for the decoded pixels. It gives the loader's "Out of
// memory." and a line that says which, and no record, so that start-up ends
// as for any other refused picture (the box on Windows, status 1). malloc
// and realloc are wrapped at link time: the wrappers refuse the sizes a case
// names, and let every other request through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <string>

#include "platform/dib_loader.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/output_capture.h"
#include "tests/support/scratch_dir.h"

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_realloc(void* block, std::size_t size);

namespace {

// Requests of at least `refusedFrom` bytes, or of exactly `refusedSize`, are
// refused; 0 refuses nothing.
std::size_t refusedFrom = 0, refusedSize = 0;
int refusals = 0;

bool refused(std::size_t size) {
    if ((refusedFrom == 0 || size < refusedFrom) && (refusedSize == 0 || size != refusedSize)) return false;
    ++refusals;
    return true;
}

}  // namespace

extern "C" void* __wrap_malloc(std::size_t size) { return refused(size) ? nullptr : __real_malloc(size); }
extern "C" void* __wrap_realloc(void* block, std::size_t size) {
    return refused(size) ? nullptr : __real_realloc(block, size);
}

namespace {

TEST(DibMemoryTest, MemoryThatCannotBeHadIsTheOutOfMemoryMessageAndNoRecord) {
    // A 4096 x 4096 picture of 24 bits: 48 MiB of pixels, stored and
    // decoded alike. Sparse: the disk holds only its headers.
    const std::size_t pixelBytes = std::size_t(4096) * 4096 * 3;
    BmpFields fields;
    fields.width = 4096;
    fields.height = 4096;
    fields.fileSize = int64_t(54 + pixelBytes);
    const ScratchDir scratch;
    const std::string path = scratch / "large.bmp";
    ASSERT_TRUE(writeFile(path, buildBmp(fields)));
    ASSERT_EQ(truncate(path.c_str(), off_t(54 + pixelBytes)), 0);

    const struct {
        const char* what;
        std::size_t from, size;
        std::string reason;
    } cases[] = {
        {"the file's bytes", pixelBytes / 2, 0, "not enough memory to read the file"},
        {"the decoded pixels", 0, pixelBytes, "not enough memory for a picture of 4,096 by 4,096 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        refusedFrom = c.from;
        refusedSize = c.size;
        refusals = 0;
        OutputCapture err = startCapture(2);
        ImageRecord* image = loadDibImage(path.c_str());
        refusedFrom = refusedSize = 0;
        const std::string written = stopCapture(err);
        EXPECT_EQ(image, nullptr);
        freeImageRecord(image);
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(written, "Error: Out of memory.\n" + path + ": " + c.reason + "\n");
    }
    // With the memory there, the same file loads.
    ImageRecord* image = loadDibImage(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4096);
    freeImageRecord(image);
}

}  // namespace
