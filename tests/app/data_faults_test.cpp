// Whatever is wrong with the files under Data/, the real program explains it
// and stops with status 1; it never crashes or runs on without a texture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string committedWhite = readFile(BUMPMAP_SOURCE_DIR "/Data/white.bmp");
const std::string committedNormals = readFile(BUMPMAP_SOURCE_DIR "/Data/normal3.bmp");

enum class Fault { missing, empty, truncated, corruptHeader, directory };

struct DataCase {
    const char* name;
    const char* file;  // which picture is damaged
    Fault fault;
    const char* expectedError;  // on standard error; empty when nothing is reported
};

TEST(DataFaults, EachGivesTheLoadersMessageThenProblemWithTextureLoadingAndStatusOne) {
    const DataCase cases[] = {
        {"colour picture missing", "white.bmp", Fault::missing, ""},
        {"normal map missing", "normal3.bmp", Fault::missing, ""},
        {"normal map empty", "normal3.bmp", Fault::empty,
         "Error: Failed to open DIB file Data/normal3.bmp.\n"},
        {"colour picture cut short", "white.bmp", Fault::truncated,
         "Error: Image file conversion error.\n"},
        {"normal map cut short", "normal3.bmp", Fault::truncated,
         "Error: Image file conversion error.\n"},
        {"normal map with a foreign header size", "normal3.bmp", Fault::corruptHeader,
         "Error: Unknown DIB file format.\n"},
        {"a folder in place of the normal map", "normal3.bmp", Fault::directory,
         "Error: Failed to open DIB file Data/normal3.bmp.\n"},
    };
    ASSERT_FALSE(committedNormals.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        const std::string& dir = scratch.path();
        ASSERT_EQ(mkdir((dir + "/Data").c_str(), 0755), 0);
        writeFile(dir + "/Data/white.bmp", committedWhite);
        writeFile(dir + "/Data/normal3.bmp", committedNormals);

        const std::string damaged = dir + "/Data/" + c.file;
        const std::string& good = std::string(c.file) == "white.bmp" ? committedWhite : committedNormals;
        switch (c.fault) {
            case Fault::missing: std::remove(damaged.c_str()); break;
            case Fault::empty: writeFile(damaged, ""); break;
            case Fault::truncated: writeFile(damaged, good.substr(0, good.size() / 2)); break;
            case Fault::corruptHeader: {
                std::string bytes = good;
                bytes[14] = 64;  // an info header size the loader does not read
                writeFile(damaged, bytes);
                break;
            }
            case Fault::directory:
                std::remove(damaged.c_str());
                ASSERT_EQ(mkdir(damaged.c_str(), 0755), 0);
                break;
        }

        const ChildResult r = runChild({BUMPMAP_EXE}, "", dir);
        EXPECT_EQ(r.out, "Problem with texture loading");
        EXPECT_EQ(r.err, c.expectedError);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.signal, 0);
    }
}

}  // namespace
