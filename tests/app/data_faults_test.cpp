// Whatever is wrong with the files under Data/, or whatever lies in their
// place, the real program explains it and stops with status 1, at once: it
// never crashes, hangs or runs on without a texture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <optional>
#include <system_error>
#include <string>

#include "bumpmap_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/missing_picture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/socket_file.h"
#include "tests/support/confirmation_line.h"

namespace {

const std::string committedWhite = readFile(std::string(BUMPMAP_SOURCE_DIR "/") + facts::colourPicture);
const std::string committedNormals = readFile(std::string(BUMPMAP_SOURCE_DIR "/") + facts::normalMap);

enum class Fault {
    missing, empty, truncated, corruptHeader, directory,
    fifo,          // a named pipe that nobody writes to
    danglingLink,  // a symbolic link to nothing
    linkLoop,      // a symbolic link to itself
    deviceLink,    // a symbolic link to /dev/zero, which never ends
    socket,        // a socket, which cannot be opened at all
    dataLinkLoop,  // Data/ itself a symbolic link to itself
};

// The program started in `dir` for three frames, as a user starts it there.
ChildResult runForThreeFrames(const std::string& dir) {
    ChildOptions options;
    options.workDir = dir;
    options.timeoutSeconds = 20;
    options.extraEnv = {"LD_PRELOAD=" STOP_AFTER_FRAMES_SHIM, "STOP_AFTER_FRAMES=3",
                        "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
    return runChild({BUMPMAP_EXE}, "", options);
}

struct DataCase {
    const char* name;
    const char* file;  // which picture is damaged, as the program names it
    Fault fault;
    std::optional<std::string> expectedError;  // on standard error; none: the not-found line
};

TEST(DataFaults, EachGivesTheLoadersMessageThenProblemWithTextureLoadingAndStatusOne) {
    const char* const white = facts::colourPicture;
    const char* const normals = facts::normalMap;
    const std::string unknownHeader =
        "an info header of 64 bytes (only the 40-byte and the 12-byte OS/2 headers are read)";
    const DataCase cases[] = {
        // Named with the folder it was looked for in; standard output as ever.
        {"colour picture missing", white, Fault::missing, std::nullopt},
        {"normal map missing", normals, Fault::missing, std::nullopt},
        {"normal map empty", normals, Fault::empty, notOpenedLines(normals, "the file is empty")},
        {"colour picture cut short", white, Fault::truncated,
         refusalLines("Image file conversion error.", white,
                      "the header gives the file size as 12,342 bytes, the file has 6,171")},
        {"normal map cut short", normals, Fault::truncated,
         refusalLines("Image file conversion error.", normals,
                      "the header gives the file size as 196,662 bytes, the file has 98,331")},
        {"normal map with a foreign header size", normals, Fault::corruptHeader,
         refusalLines("Unknown DIB file format.", normals, unknownHeader)},
        {"a folder in place of the normal map", normals, Fault::directory,
         notOpenedLines(normals, "not a regular file")},
        {"a named pipe in place of the colour picture", white, Fault::fifo,
         notOpenedLines(white, "not a regular file")},
        {"a named pipe in place of the normal map", normals, Fault::fifo,
         notOpenedLines(normals, "not a regular file")},
        {"a dangling link in place of the normal map", normals, Fault::danglingLink, std::nullopt},
        // Something is there, though it cannot be opened: no box, and the
        // file and the reason on standard error.
        {"a link loop in place of the normal map", normals, Fault::linkLoop,
         std::string(normals) + ": cannot be opened (Too many levels of symbolic links)\n"},
        {"a socket in place of the colour picture", white, Fault::socket,
         std::string(white) + ": cannot be opened (a socket, not a file)\n"},
        {"Data/ a link to itself", white, Fault::dataLinkLoop,
         std::string(white) + ": cannot be opened (Too many levels of symbolic links)\n"},
        {"a link to /dev/zero in place of the normal map", normals, Fault::deviceLink,
         notOpenedLines(normals, "not a regular file")},
    };
    ASSERT_FALSE(committedNormals.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        const std::string& dir = scratch.path();
        ASSERT_EQ(mkdir((dir + "/Data").c_str(), 0755), 0);
        writeFile(dir + "/" + white, committedWhite);
        writeFile(dir + "/" + normals, committedNormals);

        const std::string damaged = dir + "/" + c.file;
        const std::string& good = std::string(c.file) == white ? committedWhite : committedNormals;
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
            case Fault::fifo:
                std::remove(damaged.c_str());
                ASSERT_EQ(mkfifo(damaged.c_str(), 0644), 0);
                break;
            case Fault::danglingLink:
                std::remove(damaged.c_str());
                ASSERT_EQ(symlink("nowhere.bmp", damaged.c_str()), 0);
                break;
            case Fault::linkLoop:
                std::remove(damaged.c_str());
                ASSERT_EQ(symlink(std::filesystem::path(c.file).filename().c_str(), damaged.c_str()), 0);
                break;
            case Fault::deviceLink:
                std::remove(damaged.c_str());
                ASSERT_EQ(symlink("/dev/zero", damaged.c_str()), 0);
                break;
            case Fault::socket:
                std::remove(damaged.c_str());
                ASSERT_TRUE(makeSocketFile(damaged));
                break;
            case Fault::dataLinkLoop:
                std::filesystem::remove_all(dir + "/Data");
                ASSERT_EQ(symlink("Data", (dir + "/Data").c_str()), 0);
                break;
        }

        // A hang is a failure too: a sound run ends within a second or two.
        ChildOptions options;
        options.workDir = dir;
        options.timeoutSeconds = 20;
        const ChildResult r = runChild({BUMPMAP_EXE}, "", options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.out, "Problem with texture loading");
        EXPECT_EQ(r.err, c.expectedError ? *c.expectedError
                                         : notFoundLine(c.file, std::filesystem::canonical(dir).string()));
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.signal, 0);
    }
}

// A picture the user may not read gets no box, as a missing one gets none,
// and standard error says which and why. Root reads anything, so as root the
// program runs as "nobody" instead, with a copy of the display's cookie that
// it may read and a home of its own.
TEST(DataFaults, AFileWithoutReadPermissionIsNamedWithoutABox) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/Data").c_str(), 0755), 0);
    writeFile(dir + "/" + facts::colourPicture, committedWhite);
    writeFile(dir + "/" + facts::normalMap, committedNormals);
    ASSERT_EQ(chmod((dir + "/" + facts::colourPicture).c_str(), 0644), 0);
    ASSERT_EQ(chmod((dir + "/" + facts::normalMap).c_str(), 0), 0);

    ChildOptions options;
    options.workDir = dir;
    options.timeoutSeconds = 20;
    std::string program = BUMPMAP_EXE;
    if (geteuid() == 0) {
        options.user = 65534;  // nobody
        // The build may lie where nobody may go (under /root, say): a copy
        // in the scratch folder is within reach.
        program = dir + "/bumpmap";
        std::error_code failed;
        std::filesystem::copy_file(BUMPMAP_EXE, program, failed);
        ASSERT_FALSE(failed) << failed.message();
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
        const char* cookie = std::getenv("XAUTHORITY");
        if (cookie != nullptr && *cookie != '\0') {
            const std::string copy = dir + "/cookie";
            writeFile(copy, readFile(cookie));
            ASSERT_EQ(chmod(copy.c_str(), 0644), 0);
            options.extraEnv.push_back("XAUTHORITY=" + copy);
        }
        // A home of its own: root's is out of reach, and what the GL driver
        // caches there (Mesa's shader cache) would otherwise fail and say
        // so on standard error, which must stay empty.
        const std::string home = dir + "/home";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(chown(home.c_str(), uid_t(options.user), gid_t(options.user)), 0);
        options.extraEnv.push_back("HOME=" + home);
        options.extraEnv.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    }
    const ChildResult r = runChild({program}, "", options);
    if (options.user >= 0 && (r.exitStatus == 126 || r.exitStatus == 127))
        GTEST_SKIP() << "cannot run the program as the unprivileged user here (no permission to switch "
                        "user, or to reach the scratch folder), so the case cannot run";
    if (r.err.find("failed to open display") != std::string::npos)
        GTEST_SKIP() << "the unprivileged user may not use this display, so the case cannot run: " << r.err;
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "Problem with texture loading");
    EXPECT_EQ(r.err, std::string(facts::normalMap) + ": cannot be opened (Permission denied)\n");
    EXPECT_EQ(r.exitStatus, 1);
}

// A file costs no more memory than the picture its headers describe: a file
// of zeros as large as the loader takes at all is refused from its first
// bytes, and the shipped picture followed by as many zeros loads, with the
// program's peak memory no higher than a run on the shipped files (the
// files are sparse: reading either whole would add 340 MiB).
TEST(DataFaults, AFileCostsNoMoreMemoryThanThePictureItsHeadersDescribe) {
    const off_t size = off_t(340) << 20;
    const struct {
        const char* name;
        bool headers;  // the shipped picture at the start
        std::string out, err;
        int status;
    } cases[] = {
        {"the shipped files", true, confirmationText + "\n", "", 0},
        {"zeros", false, "Problem with texture loading",
         refusalLines("Image file conversion error.", facts::colourPicture,
                      "the file does not begin with \"BM\", the mark of a BMP file"),
         1},
        {"the shipped picture, then zeros", true, confirmationText + "\n", "", 0},
    };
    long baselineKiB = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        const std::string& dir = scratch.path();
        ASSERT_EQ(mkdir((dir + "/Data").c_str(), 0755), 0);
        const std::string white = dir + "/" + facts::colourPicture;
        writeFile(white, c.headers ? committedWhite : "");
        writeFile(dir + "/" + facts::normalMap, committedNormals);
        if (baselineKiB != 0) {
            ASSERT_EQ(truncate(white.c_str(), size), 0);
        }

        const ChildResult r = runForThreeFrames(dir);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, r.err.find("stop_after_frames")), c.err);
        EXPECT_EQ(r.exitStatus, c.status);
        if (baselineKiB == 0) {
            baselineKiB = r.peakKiB;
            continue;
        }
        std::cout << c.name << ": peak " << r.peakKiB / 1024 << " MiB, the shipped files' " << baselineKiB / 1024
                  << " MiB\n";
        EXPECT_LT(r.peakKiB, baselineKiB + (64 << 10)) << "KiB";
    }
}

// A symbolic link to a sound picture is followed as before.
TEST(DataFaults, ALinkToASoundPictureLoads) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path();
    ASSERT_EQ(mkdir((dir + "/Data").c_str(), 0755), 0);
    writeFile(dir + "/" + facts::colourPicture, committedWhite);
    writeFile(dir + "/normals.bmp", committedNormals);
    ASSERT_EQ(symlink("../normals.bmp", (dir + "/" + facts::normalMap).c_str()), 0);

    const ChildResult r = runForThreeFrames(dir);
    EXPECT_EQ(r.out, confirmationText + "\n");
    EXPECT_EQ(r.exitStatus, 0) << r.err;
}

}  // namespace
