// `cmake --install` gives a prefix that works on its own: the program and its
// pictures, and the program runs when started from its data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/confirmation_line.h"

namespace {

TEST(Install, PutsTheProgramAndItsDataWhereTheProgramFindsThem) {
    const ScratchDir prefix;
    const ChildResult install =
        runChild({CMAKE_COMMAND, "--install", BUMPMAP_BUILD_DIR, "--prefix", prefix.path()}, "");
    ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

    const std::string program = prefix / "bin/bumpmap";
    const std::string dataFolder = prefix / "share/bumpmap";
    for (const std::string& file : {program, dataFolder + "/Data/white.bmp", dataFolder + "/Data/normal3.bmp"})
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;

    // Ended after a few frames, as closing the window would end it.
    const ChildResult run = runChild({program}, "", dataFolder,
                                     {"LD_PRELOAD=" STOP_AFTER_FRAMES_SHIM, "STOP_AFTER_FRAMES=3",
                                      "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"});
    EXPECT_EQ(run.out, confirmationText + "\n");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

}  // namespace
