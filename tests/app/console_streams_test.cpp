// The real program started the ways scripts and service managers start it:
// with a standard stream closed, or writing to a pipe whose reader has gone.
// It must neither hang nor die of a signal; it draws, or fails as usual, and
// only the text that has nowhere to go is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bumpmap_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/missing_picture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/confirmation_line.h"

namespace {

enum class Data { sound, normalMapMissing, normalMapEmpty };

const std::string confirmation = confirmationText + "\n";
// What the stand-in for closing the window says once it has seen the frames.
const char framesDrawn[] = "stop_after_frames: 3 frames drawn\n";

struct StreamCase {
    const char* name;
    ChildStream in, out, err;
    Data data;
    const char* expectedOut;  // compared only while standard output is a pipe
    const char* expectedErr;  // compared only while standard error is a pipe; null:
                              // the not-found line of the missing normal map
    int expectedStatus;
};

TEST(ConsoleStreams, ClosedOrDeadStreamsNeitherHangNorKill) {
    using S = ChildStream;
    const StreamCase cases[] = {
        {"output closed, sound data", S::pipe, S::closed, S::pipe, Data::sound, "", framesDrawn, 0},
        {"output closed, start-up fails", S::pipe, S::closed, S::pipe, Data::normalMapMissing, "", nullptr,
         1},
        {"errors closed, empty normal map", S::pipe, S::pipe, S::closed, Data::normalMapEmpty,
         "Problem with texture loading", "", 1},
        {"input closed, missing normal map", S::closed, S::pipe, S::pipe, Data::normalMapMissing,
         "Problem with texture loading", nullptr, 1},
        {"output's reader gone, start-up fails", S::pipe, S::readerGone, S::pipe, Data::normalMapMissing,
         "", nullptr, 1},
        {"output's reader gone, sound data", S::pipe, S::readerGone, S::pipe, Data::sound, "", framesDrawn,
         0},
        {"every stream closed, sound data", S::closed, S::closed, S::closed, Data::sound, "", "", 0},
        {"all as usual, sound data", S::pipe, S::pipe, S::pipe, Data::sound, confirmation.c_str(), framesDrawn, 0},
    };
    const std::string white = readFile(std::string(BUMPMAP_SOURCE_DIR "/") + facts::colourPicture);
    const std::string normals = readFile(std::string(BUMPMAP_SOURCE_DIR "/") + facts::normalMap);
    ASSERT_FALSE(normals.empty());
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        ASSERT_EQ(mkdir((scratch / "Data").c_str(), 0755), 0);
        ASSERT_TRUE(writeFile(scratch / facts::colourPicture, white));
        if (c.data != Data::normalMapMissing) {
            ASSERT_TRUE(writeFile(scratch / facts::normalMap, c.data == Data::sound ? normals : ""));
        }

        ChildOptions options;
        options.workDir = scratch.path();
        options.timeoutSeconds = 20;  // a sound run ends within a second or two
        options.in = c.in;
        options.out = c.out;
        options.err = c.err;
        // Runs that succeed end after three frames, as closing the window would.
        options.extraEnv = {"LD_PRELOAD=" STOP_AFTER_FRAMES_SHIM, "STOP_AFTER_FRAMES=3",
                            "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
        const ChildResult r = runChild({BUMPMAP_EXE}, "", options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitStatus, c.expectedStatus) << r.err;
        if (c.out == S::pipe) {
            EXPECT_EQ(r.out, c.expectedOut);
        }
        if (c.err == S::pipe) {
            EXPECT_EQ(r.err, c.expectedErr != nullptr
                                 ? std::string(c.expectedErr)
                                 : notFoundLine(facts::normalMap,
                                                std::filesystem::canonical(scratch.path()).string()));
        }
    }
}

}  // namespace
