// `cmake --install` gives a prefix that works on its own: the program, its
// pictures, and the command PREFIX/bin/bumpmap, which starts the program in
// the folder it is started from when that has Data/ and otherwise in the
// data folder, with the program's own output and exit status, however it is
// named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bumpmap_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/confirmation_line.h"
#include "tests/support/missing_picture.h"
#include "tests/support/scratch_dir.h"

namespace {

// Ended after a few frames, as closing the window would end it.
const std::vector<std::string> fewFrames{"LD_PRELOAD=" STOP_AFTER_FRAMES_SHIM, "STOP_AFTER_FRAMES=3",
                                         "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};

TEST(Install, TheCommandStartsTheProgramWhereItFindsItsPictures) {
    const ScratchDir prefix;
    const ChildResult install =
        runChild({CMAKE_COMMAND, "--install", BUMPMAP_BUILD_DIR, "--prefix", prefix.path()}, "");
    ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

    const std::string command = prefix / "bin/bumpmap";
    const std::string dataFolder = prefix / "share/bumpmap";
    for (const std::string& file : {command, prefix / "lib/bumpmap/bumpmap", dataFolder + "/" + facts::colourPicture,
                                    dataFolder + "/" + facts::normalMap})
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;

    // From the data folder, and from a folder with no Data/: the shipped
    // pictures, the confirmation line and nothing else.
    const ScratchDir empty;
    for (const std::string& folder : {dataFolder, empty.path()}) {
        SCOPED_TRACE(folder);
        const ChildResult run = runChild({command}, "", folder, fewFrames);
        EXPECT_EQ(run.out, confirmationText + "\n");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }

    // By a relative path that begins with '-', to the installation and to a
    // link to the command: read as a path, never as options.
    ASSERT_EQ(symlink(prefix.path().c_str(), (empty / "-dash").c_str()), 0);
    ASSERT_EQ(symlink(command.c_str(), (empty / "-bumpmap").c_str()), 0);
    for (const char* dashed : {"-dash/bin/bumpmap", "-bumpmap"}) {
        SCOPED_TRACE(dashed);
        const ChildResult run = runChild({dashed}, "", empty.path(), fewFrames);
        EXPECT_EQ(run.out, confirmationText + "\n");
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }

    // From a folder with a Data/ of its own, which lacks the normal map: the
    // program's own refusal, from that folder, and its status.
    const ScratchDir own;
    std::filesystem::create_directory(own / "Data");
    std::filesystem::copy_file(dataFolder + "/" + facts::colourPicture, own / facts::colourPicture);
    const ChildResult run = runChild({command}, "x", own.path(), fewFrames);
    EXPECT_EQ(run.out, "Problem with texture loading");
    EXPECT_EQ(run.err, notFoundLine(facts::normalMap, own.path()));
    EXPECT_EQ(run.exitStatus, 1);
}

}  // namespace
