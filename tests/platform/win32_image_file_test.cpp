// Reading the pictures on Windows: whole files in binary, shared with other
// readers, regular files only; and the loader decoding what was read.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dib_loader.h"
#include "platform/image_file.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

struct ReadResult {
    DibFileError error;
    std::vector<unsigned char> bytes;
    bool nullForNothing;  // *bytes left null when nothing was read
};

ReadResult readAll(const std::string& name) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(1);  // must be overwritten
    std::size_t size = 99;
    ReadResult r{readDibFile(name.c_str(), &bytes, &size), {}, bytes == nullptr};
    if (bytes != nullptr) {
        r.bytes.assign(bytes, bytes + size);
        std::free(bytes);
    } else {
        EXPECT_EQ(size, 0u) << name;
    }
    return r;
}

// Text-mode reading would stop at the 0x1A (Ctrl-Z) or turn CR LF into LF,
// and the picture would come out short.
const std::vector<unsigned char> textModeTraps = {'B', 'M', 0x1A, '\r', '\n', 0, '\n', '\r', 0x1A, 0xFF};

TEST(Win32ImageFile, ReadsEveryByteOfRegularFilesAndRefusesTheRest) {
    const ScratchDir scratch;
    ASSERT_TRUE(writeFile(scratch / "traps.bin", textModeTraps));
    ASSERT_TRUE(writeFile(scratch / "empty.bin", std::string()));
    ASSERT_TRUE(CreateDirectoryA((scratch / "folder.bmp").c_str(), nullptr));
    // Just over the cap, and sparse: refused before anything is read.
    const HANDLE big = CreateFileA((scratch / "big.bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(bmpMaxFileBytes + 1);
    EXPECT_TRUE(SetFilePointerEx(big, end, nullptr, FILE_BEGIN) && SetEndOfFile(big));
    CloseHandle(big);

    const struct {
        const char* what;
        std::string name;
        bool canOpen;
        DibFileError error;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"binary bytes", scratch / "traps.bin", true, DibFileError::none, textModeTraps},
        {"an empty file", scratch / "empty.bin", true, DibFileError::emptyFile, {}},
        {"a missing file", scratch / "missing.bmp", false, DibFileError::cannotRead, {}},
        {"a folder", scratch / "folder.bmp", true, DibFileError::notRegularFile, {}},
        {"the null device", "NUL", true, DibFileError::notRegularFile, {}},
        {"over the size cap", scratch / "big.bmp", true, DibFileError::fileTooLarge, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(canOpenForReading(c.name.c_str()), c.canOpen);
        const ReadResult r = readAll(c.name);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.nullForNothing, c.bytes.empty());
    }
}

TEST(Win32ImageFile, SharesTheFileWithOtherReadersButNotWithAWriter) {
    const ScratchDir scratch;
    const std::string name = scratch / "held.bmp";
    ASSERT_TRUE(writeFile(name, textModeTraps));
    // Another program reading the file, letting others read too.
    const HANDLE reader = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(canOpenForReading(name.c_str()));
    EXPECT_EQ(readAll(name).bytes, textModeTraps);
    CloseHandle(reader);
    // Our reading denies writers, so a file that is being written is not
    // read half-done.
    const HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::string why;
    EXPECT_FALSE(canOpenForReading(name.c_str(), &why));
    // The system's words (Windows and Wine word it differently), for the
    // line that names the file: without their line end or full stop.
    ASSERT_FALSE(why.empty());
    EXPECT_EQ(why.find_first_of("\r\n"), std::string::npos) << why;
    EXPECT_NE(why.back(), '.') << why;
    EXPECT_EQ(readAll(name).error, DibFileError::cannotRead);
    CloseHandle(writer);
    // Nothing is left open: the file can be removed at once.
    EXPECT_TRUE(DeleteFileA(name.c_str()));
}

TEST(Win32ImageFile, TheLoaderDecodesAPictureHoldingCtrlZAndCrLfBytes) {
    const ScratchDir scratch;
    BmpFields f;
    f.width = 2;
    f.height = 2;
    // B, G, R per pixel, rows padded to four bytes.
    f.pixels = {0x1A, '\r', '\n', '\r', '\n', 0x1A, 0, 0,
                '\n', 0x1A, '\r', 0x1A, 0x1A, 0x1A, 0, 0};
    const std::string name = scratch / "traps.bmp";
    ASSERT_TRUE(writeFile(name, buildBmp(f)));
    ImageRecord* image = loadDibImage(name.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(std::vector<unsigned char>(image->pixels, image->pixels + 12),
              (std::vector<unsigned char>{'\n', '\r', 0x1A, 0x1A, '\n', '\r',
                                          '\r', 0x1A, '\n', 0x1A, 0x1A, 0x1A}));
    freeImageRecord(image);
}

}  // namespace
