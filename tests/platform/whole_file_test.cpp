// The whole-file read that every platform's file reading goes through, fed
// by a stand-in for the system's read call: how it gathers short reads, what
// it does with a file that changes size meanwhile, its refusals, and how
// little of a file it reads when the first bytes say the rest is not needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "tests/support/bmp_builder.h"

namespace {

// A file as the read calls see it: its bytes now, handed over at most
// `pieceBytes` a call, failing at the call numbered `failAt` (from 0), or
// answering more than it was given room for at `overAt`.
struct StandIn {
    std::vector<unsigned char> bytes;
    std::size_t pieceBytes = SIZE_MAX;
    int failAt = -1;
    int overAt = -1;
    std::size_t offset = 0;
    int calls = 0;
};

std::int64_t standInRead(void* file, unsigned char* into, std::size_t room) {
    StandIn& f = *static_cast<StandIn*>(file);
    const int call = f.calls++;
    if (call == f.failAt) return -1;
    if (call == f.overAt) return static_cast<std::int64_t>(room) + 1;
    std::size_t n = f.bytes.size() - f.offset;
    if (n > room) n = room;
    if (n > f.pieceBytes) n = f.pieceBytes;
    for (std::size_t i = 0; i < n; ++i) into[i] = f.bytes[f.offset + i];
    f.offset += n;
    return static_cast<std::int64_t>(n);
}

std::vector<unsigned char> counting(std::size_t n) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7 + 1);
    return v;
}

TEST(WholeFile, GathersEveryReadAndRefusesWhatCannotBeRead) {
    const std::vector<unsigned char> ten = counting(10);
    const struct Case {
        const char* what;
        std::uint64_t sizeWhenOpened;
        StandIn file;
        DibFileError error;
        std::vector<unsigned char> expected;
        int calls;  // read calls made, -1 for any
    } cases[] = {
        {"one read", 10, {ten}, DibFileError::none, ten, 1},
        {"reads of 3 bytes at a time", 10, {ten, 3}, DibFileError::none, ten, 4},
        {"a file that shrank to 6 bytes", 10, {counting(6), 4}, DibFileError::none, counting(6), 3},
        {"a file that grew: only the size it had", 6, {ten}, DibFileError::none, counting(6), 1},
        {"a file that shrank to nothing", 10, {{}}, DibFileError::emptyFile, {}, 1},
        {"an empty file, never read", 0, {ten}, DibFileError::emptyFile, {}, 0},
        {"a failed first read", 10, {ten, SIZE_MAX, 0}, DibFileError::cannotRead, {}, 1},
        {"a failed read after two pieces", 10, {ten, 4, 2}, DibFileError::cannotRead, {}, 3},
        {"a read that answers more than its room", 10, {ten, 4, -1, 1}, DibFileError::cannotRead, {}, 2},
        {"one byte over the largest file, never read", bmpMaxFileBytes + 1, {ten},
         DibFileError::fileTooLarge, {}, 0},
        {"a size no size_t holds, never read", UINT64_MAX, {ten}, DibFileError::fileTooLarge, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandIn file = c.file;
        unsigned char* bytes = reinterpret_cast<unsigned char*>(1);  // must be overwritten
        std::size_t size = 99;
        EXPECT_EQ(readWholeFile(c.sizeWhenOpened, standInRead, &file, &bytes, &size), c.error);
        EXPECT_EQ(file.calls, c.calls);
        if (c.error != DibFileError::none) {
            // Nothing handed out, and (under LeakSanitizer) nothing kept.
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(size, 0u);
            continue;
        }
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), c.expected);
        std::free(bytes);
    }
}

std::vector<unsigned char> followedBy(std::vector<unsigned char> bytes, std::size_t count) {
    bytes.resize(bytes.size() + count, 0x5a);
    return bytes;
}

TEST(WholeFile, ReadsNoMoreThanThePictureItsHeadersDescribe) {
    BmpFields small;  // 2 x 2, 24 bits: 54 bytes of headers, rows of 8 bytes
    small.width = 2;
    small.height = 2;
    small.pixels = std::vector<unsigned char>(16, 0x40);
    const std::vector<unsigned char> picture = buildBmp(small);
    BmpFields padded = small;  // an encoder that states a larger file than its pixels need
    padded.pixels.resize(16 + 30, 0);
    BmpFields large = small;  // headers of a picture far larger than the file
    large.width = 100;
    large.height = 100;
    BmpFields rle;  // run-length data, whose end only its end mark tells
    rle.bitCount = 8;
    rle.compression = 1;
    rle.palette = {0x000000, 0xffffff};
    rle.colourCount = 2;
    rle.pixels = {2, 1, 0, 0, 2, 0, 0, 1};
    BmpFields rleSized = rle;
    rleSized.imageSize = 8;
    const struct Case {
        const char* what;
        std::vector<unsigned char> file;
        std::size_t read;  // bytes read, from the start
    } cases[] = {
        {"a picture and 100,000 bytes after it: the picture", followedBy(picture, 100000), picture.size()},
        {"no picture's headers: the headers' bytes, which tell so", std::vector<unsigned char>(100000, 0),
         bmpHeaderBytes},
        {"a stated file size past the pixels: up to it", followedBy(buildBmp(padded), 100000), 54 + 16 + 30},
        {"the headers of a larger picture: all the file", followedBy(buildBmp(large), 1000), 54 + 16 + 1000},
        {"run-length data of no stated size: all the file", followedBy(buildBmp(rle), 1000), 62 + 8 + 1000},
        {"run-length data of a stated size: up to its end", followedBy(buildBmp(rleSized), 1000), 62 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandIn file{c.file};
        unsigned char* bytes = nullptr;
        std::size_t size = 0;
        ASSERT_EQ(readWholeFile(c.file.size(), standInRead, &file, &bytes, &size), DibFileError::none);
        EXPECT_EQ(file.offset, c.read) << "bytes taken from the file";
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size),
                  std::vector<unsigned char>(c.file.begin(), c.file.begin() + std::ptrdiff_t(c.read)));
        std::free(bytes);
    }
}

}  // namespace
