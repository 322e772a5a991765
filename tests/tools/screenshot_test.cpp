// tools/screenshot.sh, which tools/run.sh and tools/windows.sh use with no
// display: the window it looks for is the program's, by the title the
// program was built with (its build folder's, or the source tree's when it
// is given none), and the command it runs gets exactly the arguments it was
// handed, none of its own among them.
#include <gtest/gtest.h>

#include <string>

#include "app/window.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string script = BUMPMAP_SOURCE_DIR "/tools/screenshot.sh";

TEST(Screenshot, LooksForTheWindowByTheProgramsTitle) {
    for (const char* buildDir : {"BUMPMAP_BUILD_DIR=" BUMPMAP_BUILD_DIR, "BUMPMAP_BUILD_DIR="}) {
        SCOPED_TRACE(buildDir);
        const ChildResult r = runChild({"/bin/bash", script, "--title"}, "", "", {buildDir});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, std::string(windowTitle) + "\n");
    }
}

TEST(Screenshot, HandsTheCommandExactlyItsArguments) {
    const ScratchDir scratch;
    const std::string written = scratch / "arguments";
    // The command writes its arguments, one a line, and ends at once: it
    // opens no window, so no picture is taken.
    const ChildResult r = runChild({"/bin/bash", script, scratch / "shot.png", "/bin/sh", "-c",
                                    "printf '%s\\n' \"$@\" >\"$0\"", written, "-display", "two words", ""},
                                   "", "", {"BUMPMAP_SECONDS=1"});
    EXPECT_EQ(readFile(written), "-display\ntwo words\n\n") << r.out << r.err;
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("No screenshot was taken"), std::string::npos) << r.err;
}

}  // namespace
